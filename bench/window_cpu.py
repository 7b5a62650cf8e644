#!/usr/bin/env python3
"""CPU cost of a still game window: cores busy per wall second.

Opens the real game window under its own Xvfb with Mesa's software renderer (llvmpipe), from a fresh
save past the first run, waits for the scene to settle, then reads the process's user + system time
(/proc/PID/stat, the renderer's threads included) over a measured stretch. (The game steps at 60 Hz
whatever the cap; the cap paces the frames it draws.)

  bench/window_cpu.py [--game build/release/src/App/kickrange] [--seconds 10] [--cap 60]
                      [--case range|map|menu ...] [--quality 1] [--size 1280x720]

Cases: "range" is the first stage's room under its opening message (nothing in the room moves),
"map" the campaign map at rest, "menu" the pause menu opened with Escape over the range's room.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CAPS = {30: 0, 60: 1, 120: 2, 0: 3}  # frame-rate cap to the setting's choice
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def start_display(size):
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{size}x24", "-nolisten", "tcp"],
                            pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            sys.exit("window_cpu: Xvfb did not start")
        number += chunk
    os.close(read)
    return xvfb, ":" + number.decode().strip()


def await_line(log, text, proc, seconds=60):
    end = time.time() + seconds
    while time.time() < end:
        with open(log, errors="replace") as f:
            if text in f.read():
                return
        if proc.poll() is not None:
            sys.exit(f"window_cpu: the game ended while waiting for '{text}'")
        time.sleep(0.1)
    sys.exit(f"window_cpu: no '{text}' in the game's log")


def measure(args, case, cap):
    work = tempfile.mkdtemp()
    xvfb, display = start_display(args.size)
    env = dict(os.environ, DISPLAY=display, LIBGL_ALWAYS_SOFTWARE="1", KICKRANGE_SAVE_DIR=os.path.join(work, "save"),
               KICKRANGE_DATA_DIR=os.path.join(ROOT, "data"))
    os.makedirs(env["KICKRANGE_SAVE_DIR"])
    # Settings are kept as text, as the menu writes them.
    save = {"dataVersion": 2, "account.firstRun": 0, "settings.FrameRateCap": str(CAPS[cap]),
            "settings.GraphicsQuality": str(args.quality)}
    with open(os.path.join(env["KICKRANGE_SAVE_DIR"], "player-data.json"), "w") as f:
        json.dump(save, f)
    log = os.path.join(work, "game.log")
    scene = "map" if case == "map" else "range"
    with open(log, "w") as out:
        game = subprocess.Popen([args.game, "--scene", scene, "--seed", "7", "--window", args.size],
                                env=env, stdout=out, stderr=subprocess.STDOUT)
    try:
        await_line(log, "Progression scene length" if case == "map" else "DISPLAY: The warehouse", game)
        if case == "menu":
            time.sleep(2)
            wid = subprocess.check_output(["xdotool", "search", "--sync", "--name", "^kickrange$"], env=env,
                                          timeout=30).split()[0]
            subprocess.check_call(["xdotool", "key", "--window", wid, "Escape"], env=env)
        time.sleep(args.settle)
        c0, t0 = cpu_seconds(game.pid), time.monotonic()
        time.sleep(args.seconds)
        c1, t1 = cpu_seconds(game.pid), time.monotonic()
    finally:
        game.terminate()
        game.wait(timeout=30)
        xvfb.terminate()
        xvfb.wait()
    shutil.rmtree(work, ignore_errors=True)
    return (c1 - c0) / (t1 - t0)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--game", default=os.path.join(ROOT, "build/release/src/App/kickrange"))
    p.add_argument("--seconds", type=float, default=10)
    p.add_argument("--settle", type=float, default=4)
    p.add_argument("--cap", type=int, action="append", choices=sorted(CAPS))
    p.add_argument("--case", action="append", choices=["range", "map", "menu"])
    p.add_argument("--quality", type=int, default=1, choices=[0, 1, 2])
    p.add_argument("--size", default="1280x720")
    p.add_argument("--runs", type=int, default=1)
    args = p.parse_args()
    for case in args.case or ["range", "map", "menu"]:
        for cap in args.cap or [60, 30]:
            cores = [measure(args, case, cap) for _ in range(args.runs)]
            print(f"{case:6} cap {cap:3}: {' '.join(f'{c:.2f}' for c in cores)} cores", flush=True)


if __name__ == "__main__":
    main()
