#!/usr/bin/python3
"""Pictures of the web build in headless Chromium, for people to look at (not a test):
    tests/web/shots.py build/web docs/screenshots/web
phone-first-stage.png   a 1080x1920 phone with touch: the first stage, a finger aiming (the path drawn)
phone-map.png           the progression map of a returning player, after the first stage was cleared
phone-end-panel.png     the first stage's end panel after the automatic player cleared it
desktop-landscape.png   a 1280x720 desktop page with the mouse, aiming in the first stage
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Page, free_port  # noqa: E402

OK_BUTTON = "HUD/MessagePanel/Box/Inner/Dismiss"


def start(page, query):
    page.open(query)
    page.wait_for("window.kickrange && window.kickrange.firstFrameMs !== null", 120)


def aiming(page, out):
    """Closes the first message, then holds a finger (or the mouse) down mid-drag and takes the picture."""
    ok = page.wait_for("window.kickrange.where('%s')" % OK_BUTTON, 30)
    page.tap(ok["x"], ok["y"])
    page.wait_for("window.kickrange.look().targets.length > 0", 30)
    page.frames(30)
    down, move = ("touchStart", "touchMove") if page.phone else ("mousePressed", "mouseMoved")
    send = page._touch if page.phone else page._mouse
    x, y = page.width * 0.5, page.height * 0.75
    send(down, x, y)
    page.frames(2)
    for i in range(1, 7):
        send(move, x + 3 * i, y - 4 * i)
        page.frames(2)
    page.frames(10)
    page.screenshot(out)


def main():
    site, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    profile = tempfile.mkdtemp(prefix="kickrange-shots-")
    port = free_port()
    try:
        with Page(site, phone=True, profile=profile, port=port) as page:
            start(page, "?seed=1")
            aiming(page, os.path.join(folder, "phone-first-stage.png"))
            start(page, "?autoplay=1&seed=3&scene=range&stage=0")
            # Taken once its buttons take taps, before the automatic player reads it and goes on.
            page.wait_for("window.kickrange.where('Canvas/StageEndPanel/Panel/Next')", 240)
            page.screenshot(os.path.join(folder, "phone-end-panel.png"))
        with Page(site, phone=True, profile=profile, port=port) as page:
            start(page, "?seed=2")
            page.frames(120)  # the clapperboard opens on the map
            page.screenshot(os.path.join(folder, "phone-map.png"))
        with Page(site, phone=False) as page:
            start(page, "?seed=1&scene=range")
            aiming(page, os.path.join(folder, "desktop-landscape.png"))
    finally:
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
