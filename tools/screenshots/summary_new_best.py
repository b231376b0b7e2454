#!/usr/bin/env python3
"""The result summary of a new best, offscreen: a timed game on a fresh profile played through the
headless runner (--render), every throw aimed at the basket, then a screenshot once the badge is up.

    python3 tools/screenshots/summary_new_best.py build/app/gloop build/Resources \
        docs/screenshots/summary_new_best.png [frames after the summary appears, default 210]
"""
import json, subprocess, sys, shutil, os, tempfile
gloop, res, out = sys.argv[1], sys.argv[2], sys.argv[3]
wr = tempfile.mkdtemp()
p = subprocess.Popen([gloop, "--headless", "--render", "--seed", "5", "--resources", res, "--writable", wr],
                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
def send(o): p.stdin.write(json.dumps(o) + "\n"); p.stdin.flush()
def tick(n): send({"cmd": "tick", "frames": n})
def tap(x, y): send({"cmd": "touch", "phase": "began", "x": x, "y": y}); send({"cmd": "touch", "phase": "ended", "x": x, "y": y})
def look():
    send({"cmd": "dump"}); return json.loads(p.stdout.readline())
def screen(d):
    for c in d["tree"]["children"]:
        if c["tag"] == 0: return c
    return {}
def nodes(n, cls):
    r = [n] if n.get("class") == cls else []
    for c in n.get("children", []): r += nodes(c, cls)
    return r
tick(30); tap(176, 200); tick(10); tap(454, 54); tick(10)
d = look(); assert screen(d)["class"] == "GloopScene", screen(d)["class"]
throws = 0
for frame in range(0, 120 * 60, 6):
    d = look(); g = screen(d)
    if nodes(g, "GloopSummary"): break
    f = g["fields"]
    ok = any(b["fields"]["touchState"] == 0 and b["scale"][0] == 1.0 and b["fields"]["depthTimer"] == 0 and b["fields"]["lift"] == 0 for b in nodes(g, "GloopBall"))
    if not f["paused"] and ok:
        basket = nodes(g, "GloopBasket")[0]
        speed = f["ballSpeed"] * (1.2 if f["fastenTime"] > 0 else 1.0)
        x = basket["pos"][0]
        if f["iceTime"] <= 0:
            x += basket["fields"]["direction"] * 10.0 * 1.05 / speed
            if x > 340: x = 680 - x
            if x < 140: x = 280 - x
        x = min(max(x - 9, 20), 492)
        tap(x, 100); throws += 1
    tick(6)
tick(int(sys.argv[4]) if len(sys.argv) > 4 else 210)
d = look()
s = nodes(screen(d), "GloopSummary")[0]
print("score", s["fields"]["score"], "best", s["fields"]["best"], "throws", throws, file=sys.stderr)
send({"cmd": "screenshot", "file": out}); look()
p.stdin.close(); p.wait(); shutil.rmtree(wr)
