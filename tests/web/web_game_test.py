#!/usr/bin/env python3
"""The web page played in headless Chromium over the DevTools protocol, as a player would.

A loopback server serves gloop.html, and only that; a second one answers the ranking address the
page was built with. The browser (480 x 320 CSS pixels at ratio 1, the golden pictures' size)
opens the page and
- checks that the page asked for nothing but itself, then cuts the network off for the rest of
  the play-through (up to the ranking post);
- measures page load to the first frame of the menu (the platform's `stage-first-frame` mark);
- plays: the menu, the timed-mode button (a touch), the item screen, a timed game with the mouse
  (throws aimed at the basket found in the screenshots, as the desktop's Xvfb test aims), Escape
  as the back key pausing it, resume, and the summary; the menu and the item screen must match
  the desktop's golden pictures by the golden suite's rule, the other screens must look like
  what they are (the pause panel darker than the game behind it, no two screens alike);
- checks the profile: the best score and coins written, stored again by the background handler
  when another tab hides the page (and the foreground when it is shown), kept in IndexedDB
  across a reload;
- posts a score (the page's `_gloop_post_score`, the runner's postScore) to the loopback ranking
  server and finds the rank it answered in the stored profile;
- opens the page again in a zh_CN browser: the menu and item screen match the zh_CN goldens;
- fails on any console error, uncaught exception or engine assertion;
and prints the figures: page size, load to first frame, the frame cost of the timed game.

    web_game_test.py --page gloop.html --ranking-url URL --golden-diff web_golden_diff \\
                     --goldens tests/golden --out DIR
"""
import argparse
import json
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path
from urllib.parse import urlparse

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "xvfb_game"))
import xvfb_game_test as desktop  # noqa: E402  the desktop play-through's layout and aiming
from devtools import Browser, BrowserError  # noqa: E402

Failure = desktop.Failure
FIGURES = []  # the golden comparisons and the audio states, printed whatever happened
FRAME_W, FRAME_H = 480, 320
RANK = 37
QUIT_NO = (221, 142)  # the quit question's "no" button, design points
# The menu's balls bob for ever, each at its own pace; the golden has them at one exact moment
# of game time, which a page running in real time does not hit. Their places (pixels at 480 x
# 320) are left out of the menu's comparison; the title, the buttons and the rest must match.
MENU_BALLS = ["55,130,70,80", "350,120,75,90", "330,195,90,100", "100,185,75,50", "315,180,70,60",
              "65,205,85,90", "190,210,100,100", "255,215,50,50", "170,215,50,50"]


class Servers:
    """The page's server and the ranking server, both on 127.0.0.1."""

    def __init__(self, page, ranking_url):
        self.page = Path(page).read_bytes()
        self.posts = []
        self.page_requests = []
        outer = self

        class PageHandler(BaseHTTPRequestHandler):
            def do_GET(self):
                outer.page_requests.append(self.path)
                if self.path.split("?")[0] != "/gloop.html":
                    self.send_error(404)
                    return
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(outer.page)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(outer.page)

            def log_message(self, *args):
                pass

        ranking = urlparse(ranking_url)
        self.ranking_path = ranking.path

        class RankingHandler(BaseHTTPRequestHandler):
            def cors(self):
                self.send_header("Access-Control-Allow-Origin", "*")
                self.send_header("Access-Control-Allow-Headers", "Content-Type")

            def do_OPTIONS(self):
                self.send_response(204)
                self.cors()
                self.end_headers()

            def do_POST(self):
                body = self.rfile.read(int(self.headers.get("Content-Length", "0"))).decode()
                outer.posts.append((self.path, self.headers.get("Content-Type"), body))
                fields = dict(p.split("=", 1) for p in body.split("&") if "=" in p)
                reply = json.dumps({"status": "success", "type": int(fields.get("type", "1")), "rank": RANK}).encode()
                self.send_response(200)
                self.cors()
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(reply)))
                self.end_headers()
                self.wfile.write(reply)

            def log_message(self, *args):
                pass

        self.page_server = ThreadingHTTPServer(("127.0.0.1", 0), PageHandler)
        if ranking.hostname != "127.0.0.1" or not ranking.port:
            raise Failure(f"the page's ranking address {ranking_url} is not a 127.0.0.1 port: build it with "
                          "-DGLOOP_RANKING_URL=http://127.0.0.1:PORT/postranking")
        try:
            self.ranking_server = ThreadingHTTPServer(("127.0.0.1", ranking.port), RankingHandler)
        except OSError as error:
            raise Failure(f"cannot answer the ranking address {ranking_url}: {error}")
        for server in (self.page_server, self.ranking_server):
            threading.Thread(target=server.serve_forever, daemon=True).start()
        self.url = f"http://127.0.0.1:{self.page_server.server_address[1]}/gloop.html"

    def stop(self):
        for server in (self.page_server, self.ranking_server):
            server.shutdown()
            server.server_close()


class WebSession:
    """The desktop test's player interface (to_pixels, tap, throw, screenshot) on a browser page."""

    def __init__(self, browser, work, touch_taps=False):
        self.browser = browser
        self.work = work
        self.frame = (FRAME_W, FRAME_H)
        self.touch_taps = touch_taps

    to_pixels = desktop.Session.to_pixels
    to_design_x = desktop.Session.to_design_x

    def move(self, point, pressed=True):
        x, y = self.to_pixels(point)
        self.browser.mouse("mouseMoved", x, y) if pressed else None
        return x, y

    def tap(self, point, touch=False):
        x, y = self.to_pixels(point)
        if touch:
            self.browser.touch("touchStart", x, y)
            time.sleep(0.08)
            self.browser.touch("touchEnd", x, y)
        else:
            self.browser.mouse("mousePressed", x, y)
            time.sleep(0.08)
            self.browser.mouse("mouseReleased", x, y)

    def throw(self, x):
        px, py = self.to_pixels((x, 78))
        self.browser.mouse("mousePressed", px, py)
        for y in (86, 94, 100):
            time.sleep(0.03)
            px, py = self.to_pixels((x, y))
            self.browser.mouse("mouseMoved", px, py)
        time.sleep(0.03)
        self.browser.mouse("mouseReleased", px, py)

    def screenshot(self, target):
        return self.browser.screenshot(target)

    def profile(self):
        text = self.browser.evaluate(
            "(function(){try{return gloop.FS.readFile('/writable/user.json',{encoding:'utf8'})}catch(e){return null}})()")
        return json.loads(text) if text else None


def process_tree_cpu(root_pid):
    """CPU seconds (user + system) of `root_pid` and every process below it, from /proc."""
    ticks = os.sysconf("SC_CLK_TCK")
    children, cpu = {}, {}
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            fields = (entry / "stat").read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry.name))
        cpu[int(entry.name)] = (int(fields[11]) + int(fields[12])) / ticks
    total, todo = 0.0, [root_pid]
    while todo:
        pid = todo.pop()
        total += cpu.get(pid, 0.0)
        todo += children.get(pid, [])
    return total


def desktop_offscreen_cost(gloop, resources, work, frames=5400):
    """Wall and CPU milliseconds a frame of `gloop --headless --render` at 480 x 320 over a timed
    game (menu, item screen, then play with a throw every half second, as bench/offscreen_memory.sh
    scripts it): the desktop's offscreen run on this machine."""
    lines = ['{"cmd":"tick","frames":60}', '{"cmd":"touch","phase":"began","x":176,"y":200}',
             '{"cmd":"touch","phase":"ended","x":176,"y":200}', '{"cmd":"tick","frames":60}',
             '{"cmd":"touch","phase":"began","x":454,"y":54}', '{"cmd":"touch","phase":"ended","x":454,"y":54}']
    for _ in range(frames // 30):
        lines += ['{"cmd":"touch","phase":"began","x":256,"y":110}', '{"cmd":"tick","frames":2}',
                  '{"cmd":"touch","phase":"ended","x":256,"y":110}', '{"cmd":"tick","frames":28}']
    script = work / "desktop-game.jsonl"
    script.write_text("\n".join(lines) + "\n")
    writable = work / "desktop-writable"
    writable.mkdir(exist_ok=True)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    started = time.monotonic()
    done = subprocess.run([gloop, "--headless", "--render", "--frame", f"{FRAME_W}x{FRAME_H}", "--seed", "7",
                           "--resources", resources, "--writable", str(writable) + "/", "--script", str(script)],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    wall = time.monotonic() - started
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 0:
        raise Failure(f"the desktop's offscreen run failed: {done.stderr[-500:]}")
    total = frames + 120
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall * 1000 / total, cpu * 1000 / total, total


def golden_check(args, session, name, failures, figures, seconds=1.5, ignore=()):
    """Screenshots for up to `seconds` until one matches the golden picture `name`. The golden is
    drawn at an exact game time, the page runs in real time: what moves on the screen (a ball
    flying past the menu) is where the golden has it only near that moment."""
    golden = Path(args.goldens) / f"{name}.png"
    shot = Path(args.out) / f"{name}.png"
    diff = Path(args.out) / f"{name}.diff.png"
    deadline = time.monotonic() + seconds
    tries = 0
    while True:
        session.screenshot(shot)
        tries += 1
        done = subprocess.run([args.golden_diff, str(shot), str(golden), str(diff), *ignore],
                              capture_output=True, text=True)
        said = done.stdout.strip() or done.stderr.strip()
        if done.returncode == 0 or time.monotonic() > deadline:
            break
    figures.append(f"golden {name} (screenshot {tries}): {said}")
    if done.returncode != 0:
        failures.append(f"no screenshot of {name} within {seconds} s matched {golden.name}: {said}")
    return shot


def console_errors(browser):
    bad = []
    for level, text in browser.console:
        if level in ("error", "exception", "assert", "browser-error") or "Assert failed" in text:
            bad.append(f"{level}: {text}")
    return bad


def wait_first_frame(browser, seconds=60):
    return browser.wait_for("window.gloop && gloop.stageFirstFrame", seconds, "the first frame of the menu")


def open_menu_and_items(args, browser, session, prefix, failures, figures, touch):
    time.sleep(1.6)  # the golden menu is drawn 2 s after the launch: its entrance has played
    # A frame steps the game by 0.1 s at the most, so on a slow machine (2 cores drawing with
    # SwiftShader) the entrance takes longer than its game time: the menu gets a longer wait.
    golden_check(args, session, f"{prefix}_menu", failures, figures, seconds=8, ignore=MENU_BALLS)
    # Sound waits for the player's first gesture where the browser says so (this headless one
    # lets a page's context run at once: its state is printed); either way the menu's music is
    # decoded and playing by the time the menu shows, and the context runs after the tap.
    audio = ("(function(a){return [a.ctx.state, Object.keys(a.buffers).length, "
             "!!(a.music && a.music.source && !a.music.paused)]})(gloop.stageAudio)")
    state, decoded, music = browser.evaluate(audio)
    session.tap(desktop.TIMED_MODE, touch=touch)
    time.sleep(1.0)
    state_after = browser.evaluate("gloop.stageAudio.ctx.state")
    figures.append(f"{prefix}: audio context {state} before the first tap, {state_after} after it; "
                   f"{decoded} sounds decoded on the menu")
    if decoded < 1 or not music or state_after != "running":
        failures.append(f"{prefix}: on the menu {decoded} sounds decoded, music playing {music}; after the tap the "
                        f"audio context is {state_after}, not running")
    golden_check(args, session, f"{prefix}_item", failures, figures)


def play_game(session, out):
    """The desktop test's timed game, in the page: returns the number of throws."""
    browser = session.browser
    probe = session.work / "probe.png"
    shots = {}
    session.tap(desktop.ITEM_START)
    started = time.monotonic()
    time.sleep(0.6)
    x = desktop.find_basket_x(session, session.screenshot(probe))
    if x is None or abs(x - desktop.BASKET_START_X) > 6:
        raise Failure(f"the basket was not seen in the middle during the ready signal (found {x})")
    time.sleep(max(0.0, started + desktop.READY_SECONDS + 0.1 - time.monotonic()))
    tracker = desktop.BasketTracker()
    tracker.add(time.monotonic(), desktop.BASKET_START_X)
    paused_for, throws = 0.0, 0
    frames_before = browser.evaluate("window.gloopFrames")
    metrics_before = browser.call("Performance.getMetrics")["metrics"]
    cpu_before = process_tree_cpu(browser.process.pid)
    while True:
        now = time.monotonic()
        played = now - started - desktop.READY_SECONDS - paused_for
        profile = session.profile()
        if profile and profile.get("mode1_best", 0) > 0:
            break
        if played > desktop.GAME_SECONDS + 60:
            raise Failure("no summary wrote a best score within 60 s after the clock ran out")
        if played < desktop.GAME_SECONDS:
            seen = desktop.find_basket_x(session, session.screenshot(probe))
            if seen is not None:
                tracker.add(time.monotonic(), seen)
            session.throw(tracker.aim(time.monotonic()))
            throws += 1
            if "game" not in shots and played > 6:
                time.sleep(0.3)
                shots["game"] = session.screenshot(out / "en_game.png")
            elif "game" in shots and "quit" not in shots and played > 14:
                # Escape is the back key: in a game it asks whether to quit; no goes on playing.
                browser.key("Escape", "Escape", 27)
                time.sleep(0.5)
                shots["quit"] = session.screenshot(out / "en_quit.png")
                session.tap(QUIT_NO)
                time.sleep(0.3)
                shots["after_quit"] = session.screenshot(out / "en_after_quit.png")
            elif "quit" in shots and "pause" not in shots and played > 20:
                session.tap(desktop.PAUSE_BUTTON)
                pause_started = time.monotonic()
                time.sleep(0.8)
                shots["pause"] = session.screenshot(out / "en_pause.png")
                session.tap(desktop.PAUSE_RESUME)
                paused_for += time.monotonic() - pause_started
                time.sleep(0.3)
                seen = desktop.find_basket_x(session, session.screenshot(probe))
                if seen is not None:
                    tracker.seen = [(time.monotonic(), seen)]
        else:
            time.sleep(0.2)
    frames = browser.evaluate("window.gloopFrames") - frames_before
    metrics_after = browser.call("Performance.getMetrics")["metrics"]
    busy = {m["name"]: m["value"] for m in metrics_after}
    busy["BrowserCPU"] = process_tree_cpu(browser.process.pid) - cpu_before
    for m in metrics_before:
        busy[m["name"]] -= m["value"]
    time.sleep(4.0)  # the summary slides in, its rows one by one
    shots["summary"] = session.screenshot(out / "en_summary.png")
    return throws, shots, frames, busy


def check_looks(shots):
    looks = {name: desktop.image_summary(path) for name, path in shots.items()}
    for name, look in looks.items():
        if look["size"] != (FRAME_W, FRAME_H):
            raise Failure(f"{name}: the screenshot is {look['size']}, not {FRAME_W}x{FRAME_H}")
        if look["colours"] < 50:
            raise Failure(f"{name}: nearly a single colour ({look['colours']} colours)")
    names = list(looks)
    for i, first in enumerate(names):
        for second in names[i + 1:]:
            if looks[first]["pixels"] == looks[second]["pixels"]:
                raise Failure(f"the {first} and {second} screenshots show the same picture")
    if looks["pause"]["brightness"] >= looks["game"]["brightness"]:
        raise Failure("the pause panel is not darker than the game behind it")
    # The quit question is a purple panel across the middle of the court; "no" takes it away.
    def purple(name):
        width, _, channels, rows = desktop.read_png(shots[name])
        hits = total = 0
        for y in range(125, 200, 3):
            for x in range(140, 340, 3):
                r, g, b = rows[y][x * channels:x * channels + 3]
                hits += b > 110 and r > 50 and g < 0.75 * b
                total += 1
        return hits / total
    if purple("quit") < 0.5 or purple("after_quit") > 0.35:
        raise Failure(f"Escape did not ask to quit, or no did not take the question away (purple "
                      f"{purple('quit'):.2f} with it, {purple('after_quit'):.2f} after)")


def run(args):
    out = Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    work = Path(tempfile.mkdtemp(prefix="gloop-web-"))
    servers = Servers(args.page, args.ranking_url)
    failures, figures = [], FIGURES
    browser = Browser(lang="en-US", width=FRAME_W, height=FRAME_H, profile=work / "profile-en")
    try:
        browser.start()
        browser.call("Performance.enable")
        # Counts the browser's animation frames for the frame cost below.
        browser.call("Page.addScriptToEvaluateOnNewDocument", source=(
            "window.gloopFrames=0;(function f(){window.gloopFrames++;requestAnimationFrame(f)})();"))
        browser.open(servers.url)
        wait_first_frame(browser)
        first_frame_ms = browser.evaluate("gloop.stageFirstFrame")
        asked = [u for u in browser.requests if not u.startswith("data:")]
        if asked != [servers.url]:
            failures.append(f"the page asked for more than itself: {asked}")
        # The network is cut from here on: the game needs nothing but the page.
        browser.offline(True)
        session = WebSession(browser, work)
        open_menu_and_items(args, browser, session, "en", failures, figures, touch=True)
        throws, shots, frames, busy = play_game(session, out)
        check_looks(shots)
        profile = session.profile()
        best, coins = profile.get("mode1_best", 0), profile.get("coin", 0)
        if best <= 0 or coins <= 0:
            failures.append(f"the profile holds best {best} and {coins} coins after a netted game")
        calls = [c["call"] for c in browser.evaluate("gloop.hostCalls || []")]
        if "showFullAds" not in calls:
            failures.append(f"the web host saw no advertisement call: {calls}")

        # A tab switch is the background: the game's handler writes the profile, which reaches
        # IndexedDB; back in front is the foreground.
        browser.wait_for("!gloop.stageStorage.busy", 10, "the profile stored")
        synced = browser.evaluate("gloop.stageStorage.synced")
        browser.hide()
        browser.wait_for(f"document.hidden && gloop.stageStorage.synced > {synced} && !gloop.stageStorage.busy", 10,
                         "the profile stored by the background handler of a hidden page")
        browser.show()
        browser.wait_for("!document.hidden", 10, "the page shown again")
        browser.pump(0.3)
        lines = [text for _, text in browser.console]
        for expected in ("stage: entered background", "stage: will enter foreground"):
            if expected not in lines:
                failures.append(f"no console line {expected!r} around the tab switch")
        # A reload finds the profile in IndexedDB.
        browser.offline(False)
        browser.reload()
        browser.pump(0.5)
        wait_first_frame(browser)
        again = WebSession(browser, work).profile()
        if not again or again.get("mode1_best") != best or again.get("coin") != coins:
            failures.append(f"after a reload the profile is {again and {k: again.get(k) for k in ('mode1_best', 'coin')}}, "
                            f"not best {best} and {coins} coins")

        # A ranking post, answered on loopback: the rank ends up in the stored profile.
        browser.evaluate("gloop._gloop_post_score(0, 250)")
        browser.wait_for("(function(){try{return JSON.parse(gloop.FS.readFile('/writable/user.json',"
                         f"{{encoding:'utf8'}})).mode1_rank === {RANK}}}catch(e){{return false}}}})()", 15,
                         "the rank of the ranking post in the profile")
        if not servers.posts or servers.posts[0][0] != servers.ranking_path or "score=250" not in servers.posts[0][2]:
            failures.append(f"the ranking server got {servers.posts}")
        browser.wait_for("!gloop.stageStorage.busy", 10, "the rank stored")
        failures += console_errors(browser)
        en_console = len(browser.console)
    finally:
        browser.stop()

    # A Chinese browser, its own fresh profile.
    browser = Browser(lang="zh-CN", width=FRAME_W, height=FRAME_H, profile=work / "profile-zh")
    try:
        browser.start()
        if browser.evaluate("navigator.language") != "zh-CN":
            raise Failure("the browser does not say zh-CN")
        browser.open(servers.url)
        wait_first_frame(browser)
        locale = browser.evaluate("navigator.language")
        open_menu_and_items(args, browser, WebSession(browser, work), "zh_CN", failures, figures, touch=False)
        failures += console_errors(browser)
    finally:
        browser.stop()
        servers.stop()

    # The file as an ad network hands it out: opened from the disk with the network cut off
    # before it loads.
    browser = Browser(lang="en-US", width=FRAME_W, height=FRAME_H, profile=work / "profile-offline")
    try:
        browser.start()
        browser.offline(True)
        file_url = Path(args.page).resolve().as_uri()
        browser.open(file_url)
        wait_first_frame(browser)
        time.sleep(1.0)
        asked = [u for u in browser.requests if not u.startswith("data:")]
        if asked != [file_url]:
            failures.append(f"opened offline from the disk, the page asked for more than itself: {asked}")
        failures += console_errors(browser)
    finally:
        browser.stop()
        shutil.rmtree(work, ignore_errors=True)

    size = Path(args.page).stat().st_size
    cost = busy.get("TaskDuration", 0) * 1000 / max(frames, 1)
    script = busy.get("ScriptDuration", 0) * 1000 / max(frames, 1)
    print(f"web: gloop.html {size} bytes ({size / 1e6:.2f} MB, limit 5 MB); it asked for nothing but itself, "
          "from the loopback server and from the disk with the network cut off")
    print(f"web: page load to the first menu frame {first_frame_ms:.0f} ms")
    print(f"web: timed game: {throws} throws, best {best}, {coins} coins; {frames} animation frames, main thread "
          f"{cost:.2f} ms a frame ({script:.2f} ms of it script); {en_console} console lines")
    print(f"web: the same game's animation frames: every process of the browser {busy['BrowserCPU'] * 1000 / max(frames, 1):.2f} ms CPU a frame")
    if args.desktop_gloop:
        wall_ms, cpu_ms, total = desktop_offscreen_cost(args.desktop_gloop, args.resources, Path(tempfile.mkdtemp(prefix="gloop-web-desktop-")))
        print(f"web: the desktop's offscreen run (gloop --headless --render, {FRAME_W}x{FRAME_H}, {total} frames of a "
              f"timed game): {wall_ms:.2f} ms wall, {cpu_ms:.2f} ms CPU a frame")
    print(f"web: zh-CN browser (navigator.language {locale})")
    if size > 5_000_000:
        failures.append(f"gloop.html weighs {size} bytes, over 5 MB")
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for flag in ("--page", "--ranking-url", "--golden-diff", "--goldens", "--out"):
        parser.add_argument(flag, required=True)
    parser.add_argument("--desktop-gloop", help="the desktop program, for the offscreen run's frame cost")
    parser.add_argument("--resources", help="its resources")
    args = parser.parse_args()
    try:
        failures = run(args)
    except (Failure, BrowserError) as error:
        failures = [str(error)]
    for line in FIGURES:
        print("web: " + line)
    for failure in failures:
        print("FAIL: " + failure)
    print(f"{0 if failures else 1} passed, {len(failures) and 1} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
