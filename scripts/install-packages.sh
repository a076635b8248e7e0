#!/usr/bin/env bash
# Installs, as root, those of the named Debian packages that are missing;
# one for i386 (name:i386) adds that architecture first.
set -euo pipefail
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0
case " ${missing[*]}" in *:i386*) dpkg --add-architecture i386 ;; esac
apt-get update
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
