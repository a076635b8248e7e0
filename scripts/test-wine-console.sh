#!/usr/bin/env bash
# Runs the Windows program under Wine at a real console, as a user at
# a terminal meets it: tmux is the terminal, send-keys types and
# capture-pane reads the screen. Called by scripts/test-windows.sh once the
# build is made.
source "$(dirname "$0")/wine-ui.sh"
new_try console-try
socket=webpmirror-console-test-$$  # its own: two test commands may run at once
screen() { tmux -L "$socket" capture-pane -p -J -t console; }
seen() {
  echo "the screen:"
  screen
}
# A test that fails ends what it started: the terminal's end hangs up the
# program; its encoders, in groups of their own, go with the rest of Wine's.
end_all() {
  local status=$?
  tmux -L "$socket" kill-server 2>/dev/null || true
  [ "$status" -eq 0 ] || /usr/lib/wine/wineserver64 -k 2>/dev/null || true
}
trap end_all EXIT

on_screen() { screen | grep -qE -- "$1"; }
wait_for() {  # pattern [seconds]
  poll "${2:-120}" "no '$1' on the screen" on_screen "$1"
}
terminal_free() { [ "$(ps -t "$tty" -o pid= | wc -l)" -eq 1 ]; }
# An encoder writes its copy into a part file beside the copy's name.
outputs_begun() { [ "$(find "$try/pics_lin" -name '*.part' 2>/dev/null | wc -l)" -eq "$1" ]; }
# Starts the program at the console and waits for its prompt: Wine's console
# garbles what is typed before the prompt is read. Wine's console of the
# last run lets the terminal go a few seconds after it, and discards what
# was typed by then.
start() {  # environment assignments...
  poll 120 "the last run's processes did not let the terminal go" terminal_free
  tmux -L "$socket" send-keys -t console \
    "clear; $* $wine webpmirror.exe; echo status=\$?" Enter
  # Every earlier prompt on the screen has what was typed after it.
  wait_for '^input dirName:$'
}
type_line() { tmux -L "$socket" send-keys -t console -l "$1" && tmux -L "$socket" send-keys -t console Enter; }
expect_line() {  # text
  screen | grep -qxF -- "$1" || fail "no line '$1' on the screen"
}

mkdir -p "$try/東京" "$try/été/s" "$try/pics"
echo image >"$try/東京/a.png"
echo image >"$try/été/s/b.jpg"
# Ctrl+Z reaches the console as a character, as on Windows, only where the
# terminal does not take it to suspend the job.
tmux -L "$socket" new-session -d -s console -x 250 -y 50 -c "$try" \
  -e LANG=C.UTF-8 -e WINEPREFIX="$WINEPREFIX" -e WINEDEBUG=-all "stty susp undef; exec bash --norc"
tty=$(tmux -L "$socket" display -p -t console '#{pane_tty}')
tty=${tty#/dev/}
no_aslr="${no_aslr[*]}"

# A name typed in another script is read as typed.
for folder in 東京 été; do
  start "$no_aslr"
  type_line "$folder"
  wait_for '^status=[0-9]+$'
  expect_line "status=0"
done
# A run that returns has finished its copies.
test -s "$try/東京_lin/東京/a.webp" || fail "東京/a.png not converted"
test -s "$try/été_lin/été/s/b.webp" || fail "été/s/b.jpg not converted"
screen | grep -q '^webpmirror: ' && fail "problems reported"

# Ctrl+Z and Enter end the input.
start "$no_aslr"
tmux -L "$socket" send-keys -t console C-z Enter
wait_for '^status=[0-9]+$'
expect_line "webpmirror: no folder name given"
expect_line "status=0"
screen | grep -q 'Press Enter' && fail "a run at a terminal waited for Enter"

# Ctrl+C while encoders that work a minute fill every slot: each running
# image is named, the rest counted, nothing but the record left behind,
# and the run ends as Ctrl+C ends a program (0xC000013A, of which the
# shell sees 58).
# One for each processor the run may use, as nproc counts them: under
# taskset or in a container, fewer than the machine has.
slots=$(nproc)
images=$((slots + 3))
# Two digits, so that the listing, which is sorted, starts the first ones.
for i in $(seq -w 1 99 | head -n "$images"); do echo image >"$try/pics/$i.png"; done
start FAKE_CWEBP_SLEEP_MS=60000 "$no_aslr"
type_line pics
poll 120 "$slots encoders did not start" outputs_begun "$slots"
tmux -L "$socket" send-keys -t console C-c
wait_for '^status=[0-9]+$' 60
for i in $(seq -w 1 99 | head -n "$slots"); do
  expect_line "webpmirror: '$(windows_path "$try/pics/$i.png")' has no copy: interrupted"
done
expect_line "webpmirror: interrupted: $((images - slots)) images not started"
[ "$(screen | grep -c '^webpmirror: ')" -eq $((slots + 1)) ] || fail "other lines"
expect_line "status=58"
[ ! -e "$try/dirlist.txt" ] && [ ! -e "$try/filelist.txt" ] || fail "scratch lists left"
# No copy and no part file; the record, written before the first copy,
# stays for the --update that resumes the run.
left=$(find "$try/pics_lin" -type f ! -path "$try/pics_lin/pics.webpmirror")
[ -z "$left" ] || fail "outputs left: $left"
grep -qx "copies dated" "$try/pics_lin/pics.webpmirror" || fail "no record of the copies begun"

# --quiet at a console: the status line while the encoders work, written
# over in place, and gone at the end; the console's title is not touched.
mkdir -p "$try/slow/s"
for i in 1 2 3 4 5 6; do echo image >"$try/slow/s/$i.png"; done
poll 120 "the last run's processes did not let the terminal go" terminal_free
tmux -L "$socket" send-keys -t console "clear; FAKE_CWEBP_SLEEP_MS=700 FAKE_CWEBP_LINES=14" \
  " $no_aslr $wine webpmirror.exe --quiet slow; echo status=\$?" Enter
wait_for '^\[[0-9]/6\] slow\\s\\[0-9]\.png *$'
wait_for '^status=[0-9]+$'
expect_line "status=0"
on_screen '^webpmirror: 6 images: 6 converted, 0 kept, 0 without a copy; ' || fail "no result line"
if on_screen '\[[0-9]/6\]|^statistics line'; then fail "a status line or an encoder's lines left"; fi

# Ctrl+Break has no key at a Unix terminal, and closing the terminal hangs
# up Wine's processes with no close event: neither can be tested here.
echo "test-wine-console: names in other scripts, Ctrl+Z, Ctrl+C, --quiet's status line at a console: passed"
