#!/usr/bin/python3
"""The web build played in headless Chromium as a phone player would, from a fresh browser profile:
the first frame, the first message closed with a tap, a finger dragged to aim and lifted (a kick and
a hit in the page's report), a run of the automatic player (?autoplay=1) that clears the first
stage, and the stored progress read back in a new browser on the same profile. A desktop page is
played with the mouse. Prints the page's figures (transfer size, time to the first frame).

    tests/web/play_test.py build/web
"""
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Failure, Page, aim_and_kick, free_port  # noqa: E402

OK_BUTTON = "HUD/MessagePanel/Box/Inner/Dismiss"
FIRST_STAGE = "progression.levels.range_0"


def check(condition, what):
    if not condition:
        raise Failure(what)
    print("web test: " + what.split(":")[0])


def stage(report, index=-1):
    return report["stages"][index] if report and report["stages"] else {}


def first_frame(page, query):
    page.open(query)
    page.wait_for("window.kickrange && window.kickrange.firstFrameMs !== null", 120, "the first frame")
    return page.eval("window.kickrange.firstFrameMs")


def kick_until_hit(page, kicks):
    """Aims and kicks until the report counts a hit; the report after the last kick."""
    report = None
    for _ in range(kicks):
        page.wait_for("window.kickrange.look().targets.length > 0", 30, "a target in view")
        shots = stage(page.eval("window.kickrange.report()")).get("ballShots", 0)
        aim_and_kick(page)
        page.wait_for("(window.kickrange.report().stages.slice(-1)[0] || {}).ballShots > %d" % shots, 10,
                      "the kick")
        page.frames(60)  # the ball's flight
        report = page.eval("window.kickrange.report()")
        if stage(report).get("targetsHit", 0) > 0:
            break
    return report


def second_finger_ignored(page):
    """A second finger that lands and lifts while the first aims kicks nothing; the first one's lift does."""
    page.wait_for("window.kickrange.look().targets.length > 0", 30, "a target in view")
    shots = stage(page.eval("window.kickrange.report()"))["ballShots"]
    first, second = {"x": 180, "y": 480, "id": 1}, {"x": 300, "y": 300, "id": 2}

    def touch(kind, points):
        page.call("Input.dispatchTouchEvent", type=kind, touchPoints=points, session=True)
        page.frames(3)

    touch("touchStart", [first])
    touch("touchMove", [dict(first, x=185, y=470)])
    touch("touchStart", [dict(first, x=185, y=470), second])
    touch("touchMove", [dict(first, x=185, y=470), dict(second, x=250, y=250)])
    # The protocol lifts a finger by leaving it out of the next event (an end takes no points).
    touch("touchMove", [dict(first, x=185, y=470)])
    page.frames(30)
    check(stage(page.eval("window.kickrange.report()"))["ballShots"] == shots,
          "a second finger's lift kicks nothing")
    touch("touchEnd", [])
    page.wait_for("window.kickrange.report().stages.slice(-1)[0].ballShots === %d" % (shots + 1), 10,
                  "the first finger's kick")
    check(True, "the first finger still aims and kicks")


def play_phone(site, profile, port):
    with Page(site, phone=True, profile=profile, port=port) as page:
        ms = first_frame(page, "?seed=1")
        size = page.transferred()
        report = page.eval("window.kickrange.report()")
        check(report["scenes"] == ["map", "range"] and stage(report).get("stageKey") == FIRST_STAGE,
              "a new player goes straight to the first stage: %s" % report["scenes"])
        ok = page.wait_for("window.kickrange.where('%s')" % OK_BUTTON, 30, "the first message's OK button")
        check(page.eval("[Module.canvas.width, Module.canvas.height]") == [1080, 1920],
              "the page fills a portrait phone screen of 1080x1920 pixels")
        # Turned to landscape and back, the game is laid out again for the screen it has.
        page.rotate()
        page.frames(10)
        turned = page.wait_for("window.kickrange.where('%s')" % OK_BUTTON, 10)
        check(page.eval("[Module.canvas.width, Module.canvas.height]") == [1920, 1080] and
              abs(turned["x"] - 320) < 40, "turned to landscape, the page is laid out again: %s" % turned)
        page.rotate()
        page.frames(10)
        ok = page.wait_for("window.kickrange.where('%s')" % OK_BUTTON, 10)
        sound = "Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state"
        check(page.eval(sound) == "suspended", "no sound before the player touches the page")
        page.tap(ok["x"], ok["y"])
        page.wait_for("%s === 'running'" % sound, 5, "the sound to start with the first tap")
        check(True, "the first tap starts the sound")
        page.wait_for("window.kickrange.where('%s') === null" % OK_BUTTON, 10, "the message to close")
        report = page.eval("window.kickrange.report()")
        check([p["element"] for p in report["uiPresses"]] == [OK_BUTTON],
              "the tap closed the first message: %s" % report["uiPresses"])
        report = kick_until_hit(page, 6)
        check(stage(report)["ballShots"] >= 1 and stage(report)["targetsHit"] >= 1,
              "a finger drag kicked and hit a target: %s" % stage(report))
        check(all(p["element"] == "Canvas/AimPanel" for p in report["uiPresses"][1:]),
              "every kick went through the aim panel")
        second_finger_ignored(page)

        # The automatic player in the same browser clears the first stage; its grade is stored.
        first_frame(page, "?autoplay=1&seed=3&scene=range&stage=0")
        page.wait_for("(window.kickrange.report().stages[0] || {}).outcome === 'Success'", 240,
                      "the automatic player to clear the first stage")
        report = page.eval("window.kickrange.report()")
        check(report["storedGrades"][FIRST_STAGE] >= 1 and stage(report, 0)["grade"] >= 1,
              "?autoplay=1 cleared the first stage: grade %s" % stage(report, 0)["grade"])
        page.frames(30)
        return ms, size


def reopen_phone(site, profile, port):
    # A new browser on the same profile and origin: what the tab stored in IndexedDB is there again.
    with Page(site, phone=True, profile=profile, port=port) as page:
        first_frame(page, "?seed=2")
        report = page.eval("window.kickrange.report()")
        check(report["storedGrades"][FIRST_STAGE] >= 1 and report["campaign"]["unlockedStage"] >= 1,
              "the stored progress came back after the browser was closed: %s" % report["campaign"])
        check(report["scenes"] == ["map"], "a returning player starts at the map: %s" % report["scenes"])
        first_frame(page, "?seed=2")  # the same address again: a reload
        report = page.eval("window.kickrange.report()")
        check(report["storedGrades"][FIRST_STAGE] >= 1, "and after a reload")

        # A damaged store in the browser is kept aside and the game starts afresh.
        page.eval("new Promise((done) => { FS.writeFile('/save/player-data.json', '{\"account.dukats\": 5,');"
                  " FS.syncfs(false, () => done(true)); })")
        first_frame(page, "?seed=2")
        names = page.eval("FS.readdir('/save')")
        aside = [n for n in names if n.startswith("player-data.json.damaged")]
        check(len(aside) == 1 and page.eval("FS.readFile('/save/%s', {encoding: 'utf8'})" % aside[0]).startswith(
            '{"account.dukats": 5,'), "a damaged store is kept aside: %s" % names)
        report = page.eval("window.kickrange.report()")
        check(report["storedGrades"][FIRST_STAGE] == -1 and report["scenes"] == ["map", "range"],
              "and the game starts as for a new player: %s" % report["scenes"])


def play_desktop(site):
    with Page(site, phone=False) as page:
        first_frame(page, "?seed=5&scene=range")
        ok = page.wait_for("window.kickrange.where('%s')" % OK_BUTTON, 30, "the first message's OK button")
        page.tap(ok["x"], ok["y"])
        page.wait_for("window.kickrange.where('%s') === null" % OK_BUTTON, 10, "the message to close")
        page.wait_for("window.kickrange.look().targets.length > 0", 30, "a target in view")
        aim_and_kick(page)
        page.wait_for("(window.kickrange.report().stages.slice(-1)[0] || {}).ballShots > 0", 10, "the kick")
        check(True, "a desktop page kicks with the mouse")


def safe_area(site):
    """The browser's safe-area insets (a notch) move the HUD down and clear of them."""
    restart = "HUD/SafeArea/RestartButton/Panel/Button"
    tops = []
    with Page(site, phone=True) as page:
        for inset in (0, 40):
            page.call("Emulation.setSafeAreaInsetsOverride", insets={"top": inset}, session=True)
            first_frame(page, "?seed=1&scene=range")
            ok = page.wait_for("window.kickrange.where('%s')" % OK_BUTTON, 30, "the first message's OK button")
            page.tap(ok["x"], ok["y"])
            tops.append(page.wait_for("window.kickrange.where('%s')" % restart, 10, "the RESTART button")["y"])
    check(tops[1] - tops[0] >= 40, "a top inset of 40 pixels moves the HUD down past it: %s" % tops)


def bad_addresses(site):
    """Options in the address that the game cannot play say so on the page."""
    cases = [
        ("?scene=range&stage=99", "--stage 99 is out of range"),
        ("?seed=12ab", "seed takes a whole number"),
        ("?scene=nowhere", "no scene 'nowhere'"),
        ("?scene=survival&stage=1", "--stage needs a campaign scene"),
    ]
    with Page(site, phone=False) as page:
        for query, says in cases:
            page.open(query)
            text = page.wait_for("(document.getElementById('status') || {}).className === 'failed' && "
                                 "document.getElementById('status').textContent", 60, "the page to refuse " + query,
                                 page_may_fail=True)
            check(says in text, "%s is refused: %s" % (query, text))


def main():
    site = sys.argv[1] if len(sys.argv) > 1 else "build/web"
    for name in ("index.html", "kickrange.js", "kickrange.wasm", "kickrange.data"):
        if not os.path.exists(os.path.join(site, name)):
            raise Failure("%s is missing in %s (scripts/web builds it)" % (name, site))
    profile = tempfile.mkdtemp(prefix="kickrange-web-profile-")
    started = time.time()
    try:
        port = free_port()
        ms, size = play_phone(site, profile, port)
        reopen_phone(site, profile, port)
        play_desktop(site)
        safe_area(site)
        bad_addresses(site)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    print("web test: transferred %.1f MB, first frame %.0f ms after the page was opened; %.0f s in all"
          % (size / 1e6, ms, time.time() - started))


if __name__ == "__main__":
    try:
        main()
    except Failure as e:
        print("web test: FAILED: %s" % e)
        sys.exit(1)
