# Sourced by the test scripts. step NAME COMMAND... runs one command (a
# program or a script, not a function: errexit does not reach into a
# function called from a test) and, under scripts/test.sh, adds a row with
# its seconds and outcome to the table that test.sh prints at its end.
# A command that ends a script under errexit says which it was: without
# this, one whose output goes to /dev/null ends it without a word.
trap 'echo "${BASH_SOURCE[0]:-$0}: line $LINENO: \"$BASH_COMMAND\" failed with status $?" >&2' ERR

step() {
  local name=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  if [ -n "${STEP_TIMES:-}" ]; then
    printf '%s\t%d\t%s\n' "$name" $((SECONDS - start)) "$([ "$status" -eq 0 ] && echo ok || echo FAILED)" \
      >>"$STEP_TIMES"
  fi
  return "$status"
}

# wait_step PID LOG waits for a step started with & and its output sent to
# LOG, shows that output, and fails as the step did.
wait_step() {
  local status=0
  wait "$1" || status=$?
  cat "$2"
  return "$status"
}

# Whether 32-bit programs run through qemu-user here, as
# scripts/install-windows-deps.sh sets it up where the kernel cannot run them.
runs_32_bit_through_qemu() {
  grep -qx enabled /proc/sys/fs/binfmt_misc/qemu-i386 2>/dev/null
}
