#!/usr/bin/env python3
"""Texture memory per screen through `gloop --headless --render`.

Tours the menu, the tutorial, the item screen, a game, its pause panel and the summary after a
whole timed game, and prints for each the draw calls of its frame and the runner's "textures"
figures: textures on the device, their bytes there, the bytes textures keep in memory, the
glyph pages and the glyphs packed so far (the same on every screen when the launch prewarmed them).

    bench/texture_memory.py [--gloop build/app/gloop] [--resources build/Resources]
"""
import argparse
import json
import os
import subprocess
import tempfile


class Runner:
    def __init__(self, gloop, resources, writable):
        self.proc = subprocess.Popen(
            [gloop, "--headless", "--render", "--seed", "7", "--resources", resources, "--writable", writable + "/"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)

    def send(self, **cmd):
        self.proc.stdin.write(json.dumps(cmd) + "\n")
        self.proc.stdin.flush()

    def tick(self, frames):
        self.send(cmd="tick", frames=frames)

    def tap(self, x, y):
        self.send(cmd="touch", phase="began", x=x, y=y)
        self.send(cmd="touch", phase="ended", x=x, y=y)

    def dump(self):
        self.send(cmd="dump")
        return json.loads(self.proc.stdout.readline())

    def close(self):
        self.proc.stdin.close()
        self.proc.wait()


def screen_class(dump):
    children = dump.get("tree", {}).get("children", [])
    return children[0].get("class", "?") if children else "?"


def find_image(node, suffix):
    if node.get("image", "").endswith(suffix):
        return node
    for child in node.get("children", []):
        found = find_image(child, suffix)
        if found:
            return found
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--gloop", default="build/app/gloop")
    parser.add_argument("--resources", default=None)
    args = parser.parse_args()
    resources = args.resources or os.path.join(os.path.dirname(os.path.dirname(args.gloop)), "Resources")

    rows = []
    with tempfile.TemporaryDirectory() as writable:
        runner = Runner(args.gloop, resources, writable)
        look = lambda name: rows.append((name, runner.dump()))
        runner.tick(60)
        look("menu")
        runner.tap(391, 70)
        runner.tick(60)
        look("tutorial")
        runner.tap(58, 50)
        runner.tick(60)
        runner.tap(176, 200)
        runner.tick(60)
        look("item screen")
        runner.tap(454, 54)
        runner.tick(120)
        game = runner.dump()
        rows.append(("game", game))
        pause = find_image(game.get("tree", {}), "game/game_pause1.png")
        if pause:
            runner.tap(pause["pos"][0], pause["pos"][1])
            runner.tick(30)
            look("pause panel")
            runner.tap(178, 195)  # resume
            runner.tick(30)
        for _ in range(190):
            runner.send(cmd="touch", phase="began", x=256, y=110)
            runner.tick(2)
            runner.send(cmd="touch", phase="ended", x=256, y=110)
            runner.tick(28)
        runner.tick(120)
        look("summary")
        runner.close()

    print("| Screen | scene | draw calls | textures on device | device (KiB) | in memory (KiB) | glyph pages | glyphs |")
    print("|---|---|---|---|---|---|---|---|")
    for name, dump in rows:
        render = dump["render"]
        t = render["textures"]
        print("| %s | %s | %d | %d | %s | %s | %d | %d |" % (
            name, screen_class(dump), render["drawCalls"], t["onDevice"], format(round(t["deviceBytes"] / 1024), ","),
            format(round(t["cpuBytes"] / 1024), ","), t["glyphPages"], t["glyphs"]))


if __name__ == "__main__":
    main()
