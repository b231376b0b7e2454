"""A headless Chromium driven over the DevTools protocol (python3-websocket): pages, script,
input events, screenshots, the console and every request the page makes."""
import base64
import json
import os
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

import websocket


class BrowserError(Exception):
    pass


class Browser:
    """One Chromium process with one page. `console` holds every console line and uncaught
    exception as (level, text); `requests` every URL the page asked for."""

    def __init__(self, lang="en-US", width=480, height=320, profile=None):
        self.profile = Path(profile or tempfile.mkdtemp(prefix="gloop-web-profile-"))
        self.own_profile = profile is None
        self.width, self.height = width, height
        self.lang = lang
        self.console = []
        self.requests = []
        self.process = None
        self.socket = None
        self.next_id = 0
        self.events = []

    # ---- the process --------------------------------------------------------------------------
    def start(self):
        port_file = self.profile / "DevToolsActivePort"
        if port_file.exists():
            port_file.unlink()
        self.process = subprocess.Popen(
            ["chromium", "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
             "--no-sandbox", "--no-first-run", "--no-default-browser-check", "--disable-extensions",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--disable-features=Translate,MediaRouter,OptimizationHints",
             "--autoplay-policy=user-gesture-required", "--lang=" + self.lang,
             "--remote-debugging-port=0", "--remote-allow-origins=*", "--user-data-dir=" + str(self.profile),
             f"--window-size={self.width},{self.height}", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=open(self.profile.parent / (self.profile.name + ".log"), "wb"),
            env=dict(os.environ, LANGUAGE=self.lang.replace("-", "_"), LANG=self.lang.replace("-", "_") + ".UTF-8"))
        deadline = time.monotonic() + 30
        while not port_file.exists() or not port_file.read_text().strip():
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise BrowserError("chromium did not open its DevTools port")
            time.sleep(0.05)
        port = port_file.read_text().split()[0]
        import urllib.request
        targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=10))
        page = next(t for t in targets if t["type"] == "page")
        self.socket = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=60,
                                                  suppress_origin=True)
        for domain in ("Page", "Runtime", "Log", "Network"):
            self.call(domain + ".enable")
        self.call("Emulation.setDeviceMetricsOverride", width=self.width, height=self.height,
                  deviceScaleFactor=1, mobile=False)
        self.call("Emulation.setLocaleOverride", locale=self.lang)
        # navigator.language follows the Accept-Language a page is told, not --lang, in headless.
        agent = self.call("Browser.getVersion")["userAgent"].replace("HeadlessChrome", "Chrome")
        self.call("Emulation.setUserAgentOverride", userAgent=agent, acceptLanguage=self.lang)
        self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)

    def stop(self):
        if self.socket is not None:
            try:
                self.socket.close()
            except Exception:
                pass
            self.socket = None
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)

    # ---- the protocol -------------------------------------------------------------------------
    def _take(self, message):
        method = message.get("method")
        params = message.get("params", {})
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", []))
            self.console.append((params.get("type", "log"), text))
        elif method == "Runtime.exceptionThrown":
            details = params.get("exceptionDetails", {})
            text = details.get("exception", {}).get("description") or details.get("text", "")
            self.console.append(("exception", text))
        elif method == "Log.entryAdded":
            entry = params.get("entry", {})
            self.console.append(("browser-" + entry.get("level", "info"), entry.get("text", "")))
        elif method == "Network.requestWillBeSent":
            self.requests.append(params.get("request", {}).get("url", ""))
        elif method:
            self.events.append(message)

    def call(self, method, **params):
        self.next_id += 1
        ident = self.next_id
        self.socket.send(json.dumps({"id": ident, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == ident:
                if "error" in message:
                    raise BrowserError(f"{method}: {message['error'].get('message')}")
                return message.get("result", {})
            self._take(message)

    def pump(self, seconds):
        """Takes the events that arrive within `seconds`."""
        deadline = time.monotonic() + seconds
        self.socket.settimeout(0.05)
        try:
            while time.monotonic() < deadline:
                try:
                    self._take(json.loads(self.socket.recv()))
                except websocket.WebSocketTimeoutException:
                    pass
        finally:
            self.socket.settimeout(60)

    def evaluate(self, expression, await_promise=False):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=await_promise)
        if "exceptionDetails" in result:
            raise BrowserError(f"{expression}: {result['exceptionDetails'].get('text')} "
                               f"{result['exceptionDetails'].get('exception', {}).get('description', '')}")
        return result.get("result", {}).get("value")

    def wait_for(self, expression, seconds, what):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            value = self.evaluate(expression)
            if value:
                return value
            self.pump(0.05)
        raise BrowserError(f"{what}: not within {seconds} s")

    def open(self, url):
        self.call("Page.navigate", url=url)

    def reload(self):
        self.call("Page.reload", ignoreCache=True)

    def offline(self, cut):
        self.call("Network.emulateNetworkConditions", offline=cut, latency=0, downloadThroughput=-1,
                  uploadThroughput=-1)

    def hide(self):
        """Another tab comes to the front: the page is hidden, as after a tab switch."""
        self.other_tab = self.call("Target.createTarget", url="about:blank")["targetId"]

    def show(self):
        """The other tab closes: the page is shown again."""
        self.call("Target.closeTarget", targetId=self.other_tab)

    # ---- input --------------------------------------------------------------------------------
    def mouse(self, kind, x, y):
        self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                  buttons=1 if kind != "mouseReleased" else 0, clickCount=1)

    def touch(self, kind, x, y):
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 1}]
        self.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def key(self, key, code, key_code):
        for kind in ("rawKeyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, key=key, code=code, windowsVirtualKeyCode=key_code)

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        Path(path).write_bytes(base64.b64decode(data))
        return path
