#!/usr/bin/env bash
# A player's window session on the virtual screen, driven by real X pointer events: the launched
# first stage's message is dismissed with a click, then the player drags and releases to kick
# until the stock runs out. Arguments: the game program, a fresh save folder, the replay to record.
set -u
game=$1 save=$2 replay=$3 frames=${4:-2400}
"$game" --scene range --save-dir "$save" --record "$replay" --frames "$frames" --window 1280x720 &
pid=$!
for _ in $(seq 100); do xdotool search --name kickrange >/dev/null 2>&1 && break; sleep 0.1; done
sleep 4 # the clapperboard opens and the stage's message shows
xdotool mousemove 640 455 click 1 # its OK button
sleep 1.5
# Each drag turns the aim a little further right and down, over the row of targets.
for k in $(seq 0 19); do
  xdotool mousemove 640 330 mousedown 1
  sleep 0.1
  for s in 1 2 3 4 5; do
    xdotool mousemove $((640 + (k % 8) * s * 3 - 40)) $((330 + s * 5))
    sleep 0.04
  done
  sleep 0.1
  xdotool mouseup 1
  sleep 1.2
done
wait $pid
# A second, short session that chooses no file records itself to replays/ in its save folder.
if [[ $# -ge 5 ]]; then
  "$game" --scene map --save-dir "$5" --frames 30 --window 640x360
fi
