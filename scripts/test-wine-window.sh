#!/usr/bin/env bash
# Runs the Windows program under Wine in a console window of its own,
# as a double click in Explorer gives it: `start /wait` on a virtual X
# display makes the window, xdotool types into it. Called by
# scripts/test-windows.sh once the build is made.
source "$(dirname "$0")/wine-ui.sh"
new_try window-try
mkdir "$try/pics" && echo image >"$try/pics/a.png"

# What a failure shows: the windows with a name, the Windows processes, and
# what Wine said.
seen() {
  echo "windows (id, pid, name):"
  local id
  for id in $(xdotool search --name . 2>/dev/null); do
    echo "  $id $(xdotool getwindowpid "$id" 2>/dev/null || echo '-') $(xdotool getwindowname "$id" 2>&1)"
  done
  echo "the window the test used: ${window:-none}; Windows processes, but those ended:"
  pgrep -a -r D,R,S,T '\.exe$' | sed 's/^/  /' || true
  echo "the end of wine.log:"
  tail -n 20 "$try/wine.log" 2>/dev/null | sed 's/^/  /' || true
}

started=()
# A test that fails ends what it started, Wine's processes for the window
# (the program, its console, the desktop) with the rest of Wine's.
end_all() {
  local status=$?
  [ "$status" -eq 0 ] || /usr/lib/wine/wineserver64 -k 2>/dev/null || true
  kill "${started[@]}" 2>/dev/null || true
}
trap end_all EXIT

# A display of its own, whose number Xvfb picks and writes once it is up:
# two test commands at once never share one.
display="$try/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display" >/dev/null 2>&1 &
started+=($!)
poll 60 "Xvfb did not start" test -s "$display"
DISPLAY=":$(cat "$display")"
export DISPLAY

# Wine's desktop of an earlier program, made without the display, lingers
# a few seconds after it, and a window made while it is there would not be
# on the display. Only this prefix's counts: another's has its own server.
no_desktop() {
  local pid
  for pid in $(pgrep -f 'explorer\.exe /desktop' || true); do
    ! grep -qzx "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" 2>/dev/null || return 1
  done
}
poll 60 "Wine's desktop of an earlier program did not end" no_desktop

# The program's window, if it shows: its id. Its title is the program's
# path until the run shows its progress there.
program_window() {
  xdotool search --onlyvisible --name 'webpmirror\.exe$|^webpmirror: ' 2>/dev/null | head -1
}
window_shows() { window=$(program_window) && [ -n "$window" ]; }
# The program has ended and its window is gone.
closed() { ! kill -0 "$run" 2>/dev/null && [ -z "$(program_window)" ]; }
running() { kill -0 "$run" 2>/dev/null; }

# Opens the program in its window and waits for the window; sets $run to
# the pid of `start /wait`, which ends when the program does. With no
# arguments, in the program's folder, as a double click opens it; with
# folder paths from another working directory, as a drop onto it does.
open_window() {  # [working-directory path...]
  local folder=${1:-$try}
  shift || true
  # Wine's own processes for the window speak on stderr as the display goes.
  (cd "$folder" && exec "${no_aslr[@]}" "$wine" start /wait \
    "$(windows_path "$try/webpmirror.exe")" "$@" 2>>"$try/wine.log") &
  run=$!
  started+=("$run")
  poll 120 "no window" window_shows
}

# xdotool ARGS... sent to the program's window, which must still be the one
# found when it opened. What xdotool says goes into the failure's message;
# with no window manager under Xvfb it warns of the input focus every time.
press() {
  [ "$(program_window)" = "$window" ] || fail "window $window is not the program's now"
  local said
  said=$(xdotool "$@" 2>&1 >/dev/null) || fail "xdotool $* failed: $said"
}
# Enter is pressed and never released: the program may end on the press,
# and its window with it, which would refuse the release (BadWindow), as a
# real key's release goes to whatever window is under it then.
type_line() {
  press type --window "$window" "$1"
  press keydown --window "$window" Return
}

# A run with no problem closes its window by itself, with every copy made.
open_window
type_line pics
# Gone, so that the next window found is the next program's.
poll 120 "the window did not close after a run with no problem" closed
[ -s "$try/pics_lin/pics/a.webp" ] || fail "pics/a.png was not converted when the window closed"

# The window stays for 5 s after the run reported a problem (nothing shows
# that it waits), then closes on Enter.
held_until_enter() {  # what
  local deadline=$((SECONDS + 5))
  while [ "$SECONDS" -lt "$deadline" ]; do
    running || fail "the window closed on $1 without waiting for Enter"
    sleep 0.1
  done
  press keydown --window "$window" Return
  poll 60 "the window did not close after Enter" closed
}

# A refused name keeps the window open until Enter.
open_window
type_line nope
held_until_enter "a refused name"

# Two things dropped onto the program from elsewhere, a folder and a file:
# the folder is converted beside itself, the file refused by name, which
# holds the window until Enter; nothing is written where the drop ran.
mkdir -p "$try/far/trip" "$try/elsewhere"
echo image >"$try/far/trip/b.png"
echo text >"$try/far/notes.txt"
open_window "$try/elsewhere" "$(windows_path "$try/far/trip")" "$(windows_path "$try/far/notes.txt")"
converted() { [ -s "$try/far/trip_lin/trip/b.webp" ]; }
poll 120 "the dropped folder was not converted beside itself" converted
held_until_enter "a dropped file refused"
[ -z "$(ls -A "$try/elsewhere")" ] || fail "wrote where the drop ran: $(ls -A "$try/elsewhere")"
# A slow run's title counts its images as they end, and says when it is
# done, which the window held open by a failed image keeps.
mkdir -p "$try/slow/s"
for i in 1 2 3 4 5 6; do echo image >"$try/slow/s/$i.png"; done
title() { xdotool getwindowname "$window" 2>/dev/null; }
titled() { [[ "$(title)" =~ $1 ]]; }
FAKE_CWEBP_SLEEP_MS=700 FAKE_CWEBP_FAIL=3.png open_window "$try" "$(windows_path "$try/slow")"
poll 120 "no count in the title while the encoders work" titled '^webpmirror: [0-5] of 6 \(slow\)$'
poll 120 "the title did not say the run was done" titled '^webpmirror: done, 6 of 6 \(slow\)$'
held_until_enter "a failed image"

echo "test-wine-window: a window of its own, double-clicked or dropped onto, waits for Enter on a problem only, its title counts: passed"
