# Sourced by the tests that drive a terminal or a window. poll SECONDS WHAT
# COMMAND...: runs the command every tenth of a second until it succeeds;
# past the limit, the script's fail says what did not happen.
poll() {
  local limit=$1 what=$2
  local deadline=$((SECONDS + limit))
  shift 2
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$what within $limit s"
    sleep 0.1
  done
}
