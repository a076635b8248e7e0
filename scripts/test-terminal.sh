#!/usr/bin/env bash
# Runs the native build with --quiet at a real terminal: tmux is the
# terminal, capture-pane reads the screen. The status line shows while the
# encoders work and is gone at the end; each report has a line of its own.
source "$(dirname "$0")/ui.sh"
build="$PWD/build"
try="$build/terminal-try"
rm -rf "$try" && mkdir -p "$try/libwebp" "$try/pics/s"
cp "$build/fake_cwebp" "$try/libwebp/cwebp"
for i in $(seq 1 9); do echo image >"$try/pics/s/$i.png"; done
socket=webpmirror-terminal-test-$$  # its own: two test commands may run at once
screen() { tmux -L "$socket" capture-pane -p -J -t terminal; }
seen() {
  echo "the screen:"
  screen
}
end_all() { tmux -L "$socket" kill-server 2>/dev/null || true; }
trap end_all EXIT
on_screen() { screen | grep -qE -- "$1"; }
expect_line() {  # text
  screen | grep -qxF -- "$1" || fail "no line '$1' on the screen"
}

tmux -L "$socket" new-session -d -s terminal -x 120 -y 50 -c "$try" \
  -e LANG=C.UTF-8 "exec bash --norc"
# Encoders of 400 ms, two at a time: the run takes about two seconds.
tmux -L "$socket" send-keys -t terminal "clear; FAKE_CWEBP_SLEEP_MS=400 FAKE_CWEBP_LINES=14" \
  " FAKE_CWEBP_FAIL=5.png $build/webpmirror --quiet pics; echo status=\$?" Enter
poll 60 "no status line while the encoders work" on_screen '^\[[0-9]/9\] pics/s/[0-9]\.png *$'
poll 60 "the run did not end" on_screen '^status=[0-9]+$'
expect_line "status=1"
expect_line "webpmirror: '$try/pics/s/5.png' has no copy: the encoder ended with status 1"
expect_line "statistics line 14 of $try/pics/s/5.png"
[ "$(screen | grep -c '^statistics line ')" -eq 14 ] || fail "other encoders' lines shown"
on_screen '^webpmirror: 9 images: 8 converted, 0 kept, 1 without a copy; ' ||
  fail "no result line"
if on_screen '\[[0-9]/9\]'; then fail "the status line is still there"; fi
echo "test-terminal: --quiet's status line at a terminal, reports on lines of their own: passed"
