# Sourced by the tests that drive the program at a terminal or in a window,
# which define seen: what the test sees now, for a failure's message. poll,
# and no silent end: a command that fails ends the test through fail.
set -eEuo pipefail
cd "$(dirname "$0")/.."

# Says what failed and what the test saw, and ends the test.
fail() {
  trap - ERR
  echo "$(basename "$0" .sh): $*; what it saw:" >&2
  seen >&2 || true
  exit 1
}
trap 'fail "line $LINENO: \`$BASH_COMMAND\` failed with status $?"' ERR

# poll SECONDS WHAT COMMAND...: runs the command every tenth of a second
# until it succeeds; past the limit, fail says what did not happen.
poll() {
  local limit=$1 what=$2
  local deadline=$((SECONDS + limit))
  shift 2
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$what within $limit s"
    sleep 0.1
  done
}
