#!/usr/bin/env python3
"""A whole timed game in the desktop player, played with the mouse in a real X server (Xvfb).

From the main menu it clicks the timed mode, starts from the item screen, throws balls at the
basket until the 90-second clock runs out (pausing and resuming once on the way), waits for the
result summary and closes the window as a window manager would. It looks at the game the way a
player does, through the pixels: the player's own screenshot key (F12) gives each frame, and the
basket board is found in it to aim the next throw.

Screenshots of the main menu, the item screen, a game with balls in flight, the pause panel and
the summary are written to --out; --update-docs also copies them to docs/screenshots/.

Passes when every screen showed what it should, at least one throw was netted, the program exited
with 0 after the close request and user.json in its fresh writable folder holds the best score and
the coins of the game. Exits with 77 (skipped) only when Xvfb or xdotool is missing.

    xvfb_game_test.py --gloop BUILD/app/gloop --resources BUILD/Resources --out DIR [--update-docs]
"""
import argparse
import ctypes
import ctypes.util
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib
from pathlib import Path

SKIP = 77

# The game's layout, in design points (512 x 320, y up).
DESIGN_W, DESIGN_H = 512.0, 320.0
TIMED_MODE = (176, 200)
ITEM_START = (454, 54)
PAUSE_BUTTON = (20, 68)
PAUSE_RESUME = (178, 195)
BASKET_START_X = 256.0         # the basket waits in the middle during the ready signal
BASKET_LEFT, BASKET_RIGHT = 140.0, 340.0
BASKET_SPEED = 10.0            # points per second
BASKET_BOARD_Y = 268.0         # a height on the board above its painted square, below the HUD
THROW_FLIGHT = 1.05            # seconds from release until the ball comes down to the rim
THROW_DRIFT = 9.0              # a thrown ball drifts this far right in its forward phase
READY_SECONDS = 1.5
END_DELAY_SECONDS = 1.5        # the "time out" popup plays before the summary
GAME_SECONDS = 90.0
FRAME_W, FRAME_H = 960, 640

SHOTS = ("main_menu", "item_screen", "game_in_flight", "pause_panel", "summary")


class Failure(Exception):
    pass


# ---- PNG reading (standard library only) --------------------------------------------------------

def read_png(path, max_rows=None):
    """Width, height, channels and rows (bytes each) of an 8-bit RGB or RGBA PNG; with max_rows,
    only that many rows from the top are unfiltered."""
    data = Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure(f"{path} is not a PNG")
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise Failure(f"{path}: unexpected PNG format (depth {depth}, colour type {colour})")
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height if max_rows is None else min(height, max_rows)):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 255
        elif kind == 2:
            line = bytearray((a + b) & 255 for a, b in zip(line, prev))
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = prev[i]
                c = prev[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, channels, rows


def image_summary(path):
    """Size, number of distinct colours (of a sample) and mean brightness of a whole PNG."""
    width, height, channels, rows = read_png(path)
    colours, total, count = set(), 0, 0
    for y in range(0, height, 4):
        row = rows[y]
        for x in range(0, width, 4):
            r, g, b = row[x * channels], row[x * channels + 1], row[x * channels + 2]
            colours.add((r, g, b))
            total += r + g + b
            count += 1
    return {"size": (width, height), "colours": len(colours), "brightness": total / (3.0 * count),
            "pixels": b"".join(rows)}


# ---- the X server, the player and the mouse -----------------------------------------------------

class Session:
    def __init__(self, args, work):
        self.args = args
        self.work = work
        self.writable = work / "writable"
        self.writable.mkdir()
        self.log_path = work / "player.log"
        self.hook_path = work / "hook.png"
        self.xvfb = None
        self.player = None
        self.env = None
        self.window = None
        self.frame = (FRAME_W, FRAME_H)
        self.shots_taken = 0

    # X server
    def start_xvfb(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=open(self.work / "xvfb.log", "wb"))
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip().isdigit():
            raise Failure("Xvfb did not report a display: " + (self.work / "xvfb.log").read_text(errors="replace"))
        self.env = dict(os.environ, DISPLAY=":" + number.strip().decode())

    # the player
    def start_player(self):
        env = dict(self.env, GLOOP_WRITABLE=str(self.writable) + "/", GLOOP_RESOURCES=self.args.resources,
                   SDL_AUDIODRIVER="dummy", LIBGL_ALWAYS_SOFTWARE="1")
        self.player = subprocess.Popen(
            [self.args.gloop, "--frame", f"{FRAME_W}x{FRAME_H}", "--trace-input", "--screenshot", str(self.hook_path)],
            env=env, stdout=open(self.log_path, "wb"), stderr=subprocess.STDOUT)
        try:
            found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Gloop$"],
                                   env=self.env, capture_output=True, text=True, timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure("no window named Gloop appeared within 30 s")
        ids = found.stdout.split()
        if not ids:
            raise Failure("no window named Gloop: " + found.stderr)
        self.window = ids[0]
        geometry = self.xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
        self.frame = (int(values["WIDTH"]), int(values["HEIGHT"]))
        self.wait_for_log("gloop: frame ", 20)
        # Keys go to the focused window (there is no window manager to give it focus).
        self.xdotool("windowfocus", "--sync", self.window)

    def log_text(self):
        return self.log_path.read_text(errors="replace")

    def check_alive(self):
        if self.player.poll() is not None:
            raise Failure(f"the player exited early with code {self.player.returncode}")

    def wait_for_log(self, text, seconds, count=1):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.log_text().count(text) >= count:
                return
            self.check_alive()
            time.sleep(0.02)
        raise Failure(f"no log line with {text!r} within {seconds} s")

    def xdotool(self, *words):
        try:
            done = subprocess.run(["xdotool", *words], env=self.env, capture_output=True, text=True, timeout=10)
        except subprocess.TimeoutExpired:
            raise Failure(f"xdotool {' '.join(words)} hung")
        if done.returncode != 0:
            raise Failure(f"xdotool {' '.join(words)} failed: {done.stderr.strip()}")
        return done.stdout

    # design points to window pixels: the show-all letterbox, one uniform scale, centred
    def to_pixels(self, point):
        width, height = self.frame
        scale = min(width / DESIGN_W, height / DESIGN_H)
        left = (width - DESIGN_W * scale) / 2
        bottom = (height - DESIGN_H * scale) / 2
        return round(left + point[0] * scale), round(height - (bottom + point[1] * scale))

    def to_design_x(self, pixel_x):
        width, height = self.frame
        scale = min(width / DESIGN_W, height / DESIGN_H)
        return (pixel_x - (width - DESIGN_W * scale) / 2) / scale

    def move(self, point):
        x, y = self.to_pixels(point)
        self.xdotool("mousemove", "--window", self.window, str(x), str(y))

    def tap(self, point):
        self.move(point)
        time.sleep(0.05)
        self.xdotool("mousedown", "1")
        time.sleep(0.08)
        self.xdotool("mouseup", "1")

    def throw(self, x):
        """Grabs a resting ball near the floor, draws it up a little and lets go at x."""
        self.move((x, 78))
        time.sleep(0.03)
        self.xdotool("mousedown", "1")
        for y in (86, 94, 100):
            time.sleep(0.03)
            self.move((x, y))
        time.sleep(0.03)
        self.xdotool("mouseup", "1")

    def screenshot(self, target):
        """The player's own capture of its next frame, moved to target."""
        self.shots_taken += 1
        self.xdotool("key", "--window", self.window, "F12")
        self.wait_for_log("gloop: screenshot written to", 10, self.shots_taken)
        os.replace(self.hook_path, target)
        return target

    def close_window(self):
        """Sends WM_DELETE_WINDOW, as a window manager's close button does."""
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

        display = x11.XOpenDisplay(self.env["DISPLAY"].encode())
        if not display:
            raise Failure("cannot open the X display to close the window")
        event = Event()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = int(self.window)
        event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        sent = x11.XSendEvent(display, int(self.window), 0, 0, ctypes.byref(event))
        x11.XSync(display, 0)
        x11.XCloseDisplay(display)
        if not sent:
            raise Failure("the close request could not be sent")

    def stop(self):
        for process in (self.player, self.xvfb):
            if process is not None and process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()

    def profile(self):
        try:
            return json.loads((self.writable / "user.json").read_text())
        except (OSError, ValueError):
            return None


# ---- looking at the game ------------------------------------------------------------------------

def find_basket_x(session, path):
    """Design x of the basket board's middle in a screenshot, or None when it cannot be seen.

    The board is the one wide white area in a band above the rim: columns where most of the band
    is near-white, taken as the widest run of them (balls and stars are far narrower)."""
    _, top = session.to_pixels((0, BASKET_BOARD_Y + 6))
    _, bottom = session.to_pixels((0, BASKET_BOARD_Y - 6))
    width, height, channels, rows = read_png(path, max_rows=bottom)
    scale = min(width / DESIGN_W, height / DESIGN_H)
    band = rows[top:bottom]
    white = []
    for x in range(width):
        hits = 0
        for row in band:
            r, g, b = row[x * channels], row[x * channels + 1], row[x * channels + 2]
            if r > 200 and g > 200 and b > 200 and max(r, g, b) - min(r, g, b) < 40:
                hits += 1
        white.append(hits * 10 >= len(band) * 6)
    best, start = (0, 0), None
    for x, is_white in enumerate(white + [False]):
        if is_white and start is None:
            start = x
        elif not is_white and start is not None:
            if x - start > best[1] - best[0]:
                best = (start, x)
            start = None
    if best[1] - best[0] < 60 * scale:  # the board is about 90 points wide inside its frame
        return None
    return session.to_design_x((best[0] + best[1]) / 2)


class BasketTracker:
    """Where the basket is headed, from the positions seen in the screenshots."""

    def __init__(self):
        self.seen = []        # (monotonic time, design x)
        self.direction = 0    # +1 right, -1 left, 0 not known or standing still

    def add(self, when, x):
        if self.seen and when - self.seen[-1][0] > 0.25:
            moved = x - self.seen[-1][1]
            elapsed = when - self.seen[-1][0]
            if abs(moved) >= 0.5 * BASKET_SPEED * elapsed:
                self.direction = 1 if moved > 0 else -1
            elif abs(moved) < 0.1 * BASKET_SPEED * elapsed:
                self.direction = 0  # frozen by the ice ball's bonus
        self.seen.append((when, x))

    def aim(self, now):
        """Where to let go now: the basket's place when the ball comes down, less the drift."""
        when, x = self.seen[-1]
        x += self.direction * BASKET_SPEED * (now - when + THROW_FLIGHT)
        if x > BASKET_RIGHT:
            x = 2 * BASKET_RIGHT - x
        if x < BASKET_LEFT:
            x = 2 * BASKET_LEFT - x
        return x - THROW_DRIFT


# ---- the game -----------------------------------------------------------------------------------

def play(session, out):
    shots = {name: out / f"{name}.png" for name in SHOTS}
    probe = session.work / "probe.png"

    session.start_xvfb()
    session.start_player()
    if session.frame != (FRAME_W, FRAME_H):
        raise Failure(f"the window is {session.frame[0]}x{session.frame[1]}, not {FRAME_W}x{FRAME_H}")

    time.sleep(1.0)  # the menu's buttons settle
    session.screenshot(shots["main_menu"])

    session.tap(TIMED_MODE)
    session.wait_for_log("touch ended", 5)
    check_touch_mapping(session, TIMED_MODE)
    time.sleep(1.0)
    session.screenshot(shots["item_screen"])

    session.tap(ITEM_START)
    session.wait_for_log("Initialing GloopScene", 5)
    started = time.monotonic()

    # During the ready signal the basket waits in the middle: seeing it there shows that the
    # game is drawn and that the board is found where it is.
    time.sleep(0.6)
    x = find_basket_x(session, session.screenshot(probe))
    if x is None or abs(x - BASKET_START_X) > 4:
        raise Failure(f"the basket was not seen in the middle during the ready signal (found {x})")
    time.sleep(max(0.0, started + READY_SECONDS + 0.1 - time.monotonic()))

    tracker = BasketTracker()
    tracker.add(time.monotonic(), BASKET_START_X)
    paused_for = 0.0
    throws = 0
    flight_shot = pause_shot = False
    summary_seen = None
    while True:
        now = time.monotonic()
        played = now - started - READY_SECONDS - paused_for
        profile = session.profile()
        if profile and profile.get("mode1_best", 0) > 0:
            summary_seen = now  # only the summary writes a best score
            break
        if played > GAME_SECONDS + 60:
            break
        session.check_alive()

        if played < GAME_SECONDS:
            seen = find_basket_x(session, session.screenshot(probe))
            if seen is not None:
                tracker.add(time.monotonic(), seen)
            session.throw(tracker.aim(time.monotonic()))
            throws += 1
            if not flight_shot and played > 6:
                time.sleep(0.3)  # the ball just let go rises towards the back
                session.screenshot(shots["game_in_flight"])
                flight_shot = True
            elif flight_shot and not pause_shot and played > 20:
                # The game stands from the release on the pause button to the one on resume.
                session.tap(PAUSE_BUTTON)
                pause_started = time.monotonic()
                time.sleep(0.8)
                session.screenshot(shots["pause_panel"])
                session.tap(PAUSE_RESUME)
                paused_for += time.monotonic() - pause_started
                time.sleep(0.3)
                pause_shot = True
                # The basket stood still meanwhile; look afresh before the next throw.
                seen = find_basket_x(session, session.screenshot(probe))
                if seen is not None:
                    tracker.seen = [(time.monotonic(), seen)]
        else:
            time.sleep(0.2)

    if summary_seen is None:
        session.screenshot(shots["summary"])
        raise Failure("no summary wrote a best score within 60 s after the clock ran out "
                      "(was any throw netted? see summary.png)")
    # Not before the ready signal, the whole clock and the end popup (a little slack for the
    # pause, measured from outside).
    game_seconds = summary_seen - started - paused_for
    if game_seconds < READY_SECONDS + GAME_SECONDS + END_DELAY_SECONDS - 0.5:
        raise Failure(f"the summary came after {game_seconds:.1f} s of game, before the 90 s clock ran out")
    time.sleep(4.0)  # the summary slides in and writes its rows one by one, the badge last
    session.screenshot(shots["summary"])

    written_by_summary = (session.writable / "user.json").stat().st_mtime_ns
    session.close_window()
    try:
        code = session.player.wait(timeout=15)
    except subprocess.TimeoutExpired:
        raise Failure("the player did not exit after the close request")
    if code != 0:
        raise Failure(f"the player exited with code {code}")
    if "gloop: entered background" not in session.log_text():
        raise Failure("the player did not run the background handler before it exited")
    asserted = [line for line in session.log_text().splitlines() if "Assert failed" in line]
    if asserted:
        raise Failure("the game raised an engine assertion: " + asserted[0])

    profile = session.profile()
    if not profile:
        raise Failure("no readable user.json in the writable folder")
    if (session.writable / "user.json").stat().st_mtime_ns == written_by_summary:
        raise Failure("closing the window did not write user.json")
    best, coins = profile.get("mode1_best", 0), profile.get("coin", 0)
    if best <= 0 or coins <= 0:
        raise Failure(f"user.json holds best {best} and {coins} coins; a netted game earns both")
    check_screenshots(shots)
    return {"throws": throws, "best": best, "coins": coins, "shots": shots}


def check_touch_mapping(session, point):
    """The player logged the click at the design point it was aimed at."""
    for line in session.log_text().splitlines():
        if "touch began" in line and "design=(" in line:
            logged = line.split("design=(")[1].rstrip(")").split(",")
            if abs(float(logged[0]) - point[0]) > 1 or abs(float(logged[1]) - point[1]) > 1:
                raise Failure(f"a click aimed at design {point} landed at ({logged[0]}, {logged[1]})")
            return
    raise Failure("the player logged no touch for the click")


def check_screenshots(shots):
    looks = {name: image_summary(path) for name, path in shots.items()}
    for name, look in looks.items():
        if look["size"] != (FRAME_W, FRAME_H):
            raise Failure(f"{name}.png is {look['size'][0]}x{look['size'][1]}, not {FRAME_W}x{FRAME_H}")
        if look["colours"] < 50:
            raise Failure(f"{name}.png is nearly a single colour ({look['colours']} colours)")
    names = list(looks)
    for i, first in enumerate(names):
        for second in names[i + 1:]:
            if looks[first]["pixels"] == looks[second]["pixels"]:
                raise Failure(f"{first}.png and {second}.png show the same picture")
    # The pause panel dims the game behind it.
    if looks["pause_panel"]["brightness"] >= looks["game_in_flight"]["brightness"]:
        raise Failure("the pause panel screenshot is not darker than the game behind it")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--gloop", required=True, help="the gloop program")
    parser.add_argument("--resources", required=True, help="the generated Resources folder")
    parser.add_argument("--out", required=True, help="folder for the screenshots")
    parser.add_argument("--update-docs", action="store_true", help="also copy them to docs/screenshots/")
    args = parser.parse_args()
    # The player resolves its resources against the folder it runs in: hand it absolute paths.
    args.gloop = str(Path(args.gloop).resolve())
    args.resources = str(Path(args.resources).resolve())

    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            print(f"SKIP: {tool} is missing (scripts/deps installs it)")
            return SKIP
    if not Path(args.resources, "config").is_dir():
        print(f"FAIL: {args.resources} holds no generated resources")
        return 1

    out = Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    work = Path(tempfile.mkdtemp(prefix="gloop-xvfb-game-"))
    session = Session(args, work)
    try:
        result = play(session, out)
    except Failure as failure:
        print(f"FAIL: {failure}")
        print("--- player log (last lines)")
        print("\n".join(session.log_text().splitlines()[-40:]) if session.log_path.exists() else "(none)")
        return 1
    finally:
        session.stop()
        shutil.rmtree(work, ignore_errors=True)

    print(f"a whole timed game with the mouse: {result['throws']} throw gestures, best {result['best']}, "
          f"{result['coins']} coins in user.json; screenshots in {out}")
    if args.update_docs:
        docs = Path(__file__).resolve().parents[2] / "docs" / "screenshots"
        docs.mkdir(parents=True, exist_ok=True)
        for name, path in result["shots"].items():
            shutil.copyfile(path, docs / path.name)
        print(f"copied to {docs}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
