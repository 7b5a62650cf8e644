"""Headless Chromium driven over its DevTools protocol, for the web build's tests and figures.

    with Page(site_dir, phone=True) as page:
        page.open("?seed=1")
        page.wait_for("window.kickrange.firstFrameMs !== null")
        page.tap(x, y); page.drag([(x0, y0), (x1, y1)])
        report = page.eval("window.kickrange.report()")

The site is served from this process on a free localhost port; every Page has a fresh profile (its
own IndexedDB) unless it is given the profile of an earlier one (a reload in a new browser).
Uses Debian's chromium and python3-websocket.
"""

import base64
import functools
import http.server
import json
import os
import re
import shutil
import socket
import subprocess
import tempfile
import threading
import time

import websocket

CHROMIUM = os.environ.get("KICKRANGE_CHROMIUM", "/usr/bin/chromium")


class Failure(Exception):
    pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class _Site:
    """The built page on http://127.0.0.1:PORT/, served by a thread of this process."""

    def __init__(self, directory, port):
        handler = functools.partial(_QuietHandler, directory=directory)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        self.bytes_sent = 0
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}

    def log_message(self, *args):
        pass

    def handle(self):
        try:
            super().handle()
        except (ConnectionResetError, BrokenPipeError):
            pass  # the browser dropped a request it no longer needed


class Page:
    def __init__(self, site_dir, phone=False, width=None, height=None, profile=None, port=0):
        """A page on `profile` sees what an earlier one stored only on the same `port` (the same
        origin)."""
        self.site_dir = site_dir
        self.port = port
        self.phone = phone
        # A phone: 360x640 CSS pixels at 3 device pixels each (a 1080x1920 screen), with touch.
        self.width = width or (360 if phone else 1280)
        self.height = height or (640 if phone else 720)
        self.scale = 3 if phone else 1
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="kickrange-chromium-")
        self.console = []
        self.events = []
        self.next_id = 0

    # --- set-up ---

    def __enter__(self):
        self.site = _Site(self.site_dir, self.port)
        args = [
            CHROMIUM,
            "--headless=new",
            "--use-angle=swiftshader",
            "--enable-unsafe-swiftshader",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--no-first-run",
            "--no-default-browser-check",
            "--mute-audio",
            "--user-data-dir=" + self.profile,
            "--remote-debugging-port=0",
            "--window-size=%d,%d" % (self.width, self.height),
            "about:blank",
        ]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium's sandbox refuses to run as root
        self.browser = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        endpoint = None
        deadline = time.time() + 30
        while time.time() < deadline:
            line = self.browser.stderr.readline()
            if not line:
                break
            m = re.search(r"DevTools listening on (ws://\S+)", line)
            if m:
                endpoint = m.group(1)
                break
        if not endpoint:
            self.__exit__(None, None, None)
            raise Failure("Chromium did not start (%s)" % CHROMIUM)
        # Chromium's log is not ours to read, but a full pipe would stall it.
        threading.Thread(target=lambda: [None for _ in self.browser.stderr], daemon=True).start()
        self.ws = websocket.create_connection(endpoint, timeout=60, suppress_origin=True)
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        self.call("Page.enable", session=True)
        self.call("Runtime.enable", session=True)
        self.call("Network.enable", session=True)
        self.call("Network.setCacheDisabled", cacheDisabled=True, session=True)
        self.call(
            "Emulation.setDeviceMetricsOverride",
            width=self.width,
            height=self.height,
            deviceScaleFactor=self.scale,
            mobile=self.phone,
            screenOrientation={"type": "portraitPrimary" if self.height >= self.width else "landscapePrimary",
                               "angle": 0},
            session=True,
        )
        if self.phone:
            self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5, session=True)
        return self

    def __exit__(self, *exc):
        try:
            if getattr(self, "ws", None):
                # Closed as a person closes it, so the profile (IndexedDB) is written out.
                try:
                    self.call("Browser.close")
                except Exception:
                    pass
                self.ws.close()
        finally:
            if getattr(self, "browser", None):
                try:
                    self.browser.wait(10)
                except subprocess.TimeoutExpired:
                    pass
                self.browser.terminate()
                try:
                    self.browser.wait(10)
                except subprocess.TimeoutExpired:
                    self.browser.kill()
                    self.browser.wait()
            if getattr(self, "site", None):
                self.site.close()
            if self.own_profile and exc[0] is None:
                shutil.rmtree(self.profile, ignore_errors=True)

    # --- the protocol ---

    def call(self, method, session=False, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = self.session
        self.ws.send(json.dumps(message))
        while True:
            reply = json.loads(self.ws.recv())
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise Failure("%s: %s" % (method, reply["error"].get("message")))
                return reply.get("result", {})
            self._event(reply)

    def _event(self, event):
        method = event.get("method", "")
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in event["params"]["args"])
            self.console.append(text)
        elif method == "Runtime.exceptionThrown":
            details = event["params"]["exceptionDetails"]
            self.console.append("exception: " + details.get("exception", {}).get("description", details.get("text", "")))
        elif method == "Network.loadingFinished":
            self.events.append(event)

    def eval(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True,
                           session=True)
        if "exceptionDetails" in result:
            raise Failure("%s: %s" % (expression, result["exceptionDetails"].get("text")))
        return result["result"].get("value")

    # --- what a test does ---

    def open(self, query=""):
        self.events.clear()
        self.call("Page.navigate", url=self.site.url + query, session=True)

    def rotate(self):
        """Turns the emulated screen a quarter (portrait to landscape or back)."""
        self.width, self.height = self.height, self.width
        self.call(
            "Emulation.setDeviceMetricsOverride", width=self.width, height=self.height,
            deviceScaleFactor=self.scale, mobile=self.phone,
            screenOrientation={"type": "portraitPrimary" if self.height >= self.width else "landscapePrimary",
                               "angle": 0 if self.height >= self.width else 90},
            session=True)

    def wait_for(self, expression, seconds=60, what=None, page_may_fail=False):
        """The expression's first true value; a page that says it cannot start fails the wait at once,
        unless that is what is waited for."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            value = self.eval(expression)
            if value:
                return value
            failed = not page_may_fail and self.eval("document.getElementById('status') && "
                               "document.getElementById('status').className === 'failed' && "
                               "document.getElementById('status').textContent")
            if failed:
                raise Failure("the page says: %s" % failed)
            time.sleep(0.05)
        raise Failure("waited %d s for %s; the page's console:\n%s" % (
            seconds, what or expression, "\n".join(self.console[-30:])))

    def transferred(self):
        """Bytes the page has loaded since it was opened, as the network counts them."""
        return sum(e["params"].get("encodedDataLength", 0) for e in self.events)

    def _touch(self, kind, x, y):
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 1}]
        self.call("Input.dispatchTouchEvent", type=kind, touchPoints=points, session=True)

    def _mouse(self, kind, x, y):
        self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                  buttons=0 if kind == "mouseReleased" else 1, clickCount=1, session=True)

    def tap(self, x, y):
        """A finger (or on a desktop page the mouse) down and up at one point, two frames apart."""
        if self.phone:
            self._touch("touchStart", x, y)
            self.frames(2)
            self._touch("touchEnd", x, y)
        else:
            self._mouse("mousePressed", x, y)
            self.frames(2)
            self._mouse("mouseReleased", x, y)
        self.frames(2)

    def drag(self, points, frames_per_step=1):
        """Down at the first point, through the others a frame or more apart, up at the last."""
        down, move, up = ("touchStart", "touchMove", "touchEnd") if self.phone else (
            "mousePressed", "mouseMoved", "mouseReleased")
        send = self._touch if self.phone else self._mouse
        send(down, *points[0])
        self.frames(frames_per_step)
        for p in points[1:]:
            send(move, *p)
            self.frames(frames_per_step)
        send(up, *points[-1])
        self.frames(2)

    def frames(self, n):
        """Waits until the page has drawn n more frames."""
        self.eval("new Promise((done) => { let left = %d; const f = () => --left > 0 ? "
                  "requestAnimationFrame(f) : done(true); requestAnimationFrame(f); })" % max(1, n))

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png", session=True)["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))


def aim_and_kick(page, start=None, tries=40):
    """Puts a finger down, moves it until the drawn flight path passes over a target, as a person
    watching the path would, and lifts it. False when no target was in view to aim at."""
    x, y = start or (page.width * 0.5, page.height * 0.75)
    # As a person would, wait for the controls tutorial's hand to hand the aim over.
    page.wait_for("window.kickrange.look().aim", 30, "the aim to be the player's")
    # The tutorial's own kick may have just broken the only board up: wait for the next one.
    page.wait_for("window.kickrange.look().targets.length > 0", 30, "a target in view")
    look = page.eval("window.kickrange.look()")
    if not look or not look["targets"]:
        return False
    down, move, up = ("touchStart", "touchMove", "touchEnd") if page.phone else (
        "mousePressed", "mouseMoved", "mouseReleased")
    send = page._touch if page.phone else page._mouse
    send(down, x, y)
    page.frames(2)
    # Which way the path follows the finger is learnt from the first moves: each axis flips and
    # slows down when a move made its miss worse.
    gain = [0.5, 0.5]
    last = None
    for _ in range(tries):
        look = page.eval("window.kickrange.look()")
        if not look["targets"] or len(look["path"]) < 2:
            page.frames(1)
            continue
        error = min(
            ((tx - px, ty - py) for tx, ty in look["targets"] for px, py in look["path"]),
            key=lambda e: e[0] * e[0] + e[1] * e[1])
        if abs(error[0]) < 2 and abs(error[1]) < 2:
            break
        if last is not None:
            for axis in (0, 1):
                if abs(error[axis]) > abs(last[axis]) and error[axis] * last[axis] > 0:
                    gain[axis] = -gain[axis] * 0.5
                elif error[axis] * last[axis] < 0:
                    gain[axis] *= 0.5
        last = error
        x = min(max(x + gain[0] * error[0], 1), page.width - 1)
        y = min(max(y + gain[1] * error[1], 1), page.height * 0.85)
        send(move, x, y)
        page.frames(2)
    send(up, x, y)
    page.frames(2)
    return True
