#!/usr/bin/python3
"""Frame time of the busiest shipped scene (survival, medium quality) in the web page in headless
Chromium against the native window of the same size, in one run, with the page's transfer size and
its time to the first frame:

    bench/web_frame_time.py build/web build/release/bench/kickrange-bench

The page's frame is the median time between two pictures the browser draws (its frames come at most
60 a second, so 16.7 ms is the floor), with the median of the game's own work in a frame on the page's
thread (the browser draws the picture in its GPU process after it); the window's is the render bench's median frame (unpaced), run
under Xvfb with Mesa's software renderer, as the page draws with Chromium's.
"""
import json
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser import Page  # noqa: E402

FRAMES = 120


def page_frame_ms(site, phone):
    with Page(site, phone=phone) as page:
        page.open("?scene=survival&seed=1")
        page.wait_for("window.kickrange && window.kickrange.firstFrameMs !== null", 120)
        first = page.eval("window.kickrange.firstFrameMs")
        size = page.transferred()
        page.frames(180)  # the stage has started and its targets are up
        times, work = page.eval(
            "new Promise((done) => { const t = [], w = []; let last = performance.now();"
            " const f = (now) => { t.push(now - last); w.push(Module.kickrangeFrameWorkMs); last = now;"
            " if (t.length < %d) requestAnimationFrame(f); else done([t, w]); }; requestAnimationFrame(f); })"
            % FRAMES)
        times.sort()
        work.sort()
        return times[len(times) // 2], work[len(work) // 2], first, size


def native_frame_ms(bench):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run(
            ["xvfb-run", "-a", "-s", "-screen 0 2000x2000x24", "env", "LIBGL_ALWAYS_SOFTWARE=1", bench,
             "--benchmark_filter=BM_RenderShippedScene(Portrait)?/0/1/", "--benchmark_out=" + out.name,
             "--benchmark_out_format=json"], check=True, capture_output=True, text=True)
        found = json.load(open(out.name))["benchmarks"]
    results = {}
    for b in found:
        portrait = "Portrait" in b["name"]
        results["1080x1920" if portrait else "1280x720"] = b["p50_ms"]
    return results


def main():
    site, bench = sys.argv[1], sys.argv[2]
    native = native_frame_ms(bench)
    phone, phone_work, first_phone, size = page_frame_ms(site, True)
    desktop, desktop_work, first_desktop, _ = page_frame_ms(site, False)
    print("web page: %.1f MB transferred; first frame %.0f ms (phone) and %.0f ms (desktop) after opening"
          % (size / 1e6, first_phone, first_desktop))
    for name, web, work in (("1080x1920", phone, phone_work), ("1280x720", desktop, desktop_work)):
        print("survival %s: page %.1f ms a frame (%.1f ms of it the game's own work), window %.1f ms: "
              "%.1f times the window's" % (name, web, work, native[name], web / native[name]))


if __name__ == "__main__":
    main()
