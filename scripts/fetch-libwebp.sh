#!/usr/bin/env bash
# Fetches Debian's source of libwebp, the version of the installed cwebp,
# into build-libwebp/ (once), for the Windows encoder. A private apt setup
# that only knows the source index leaves the machine's own apt as it was.
# Prints the source folder.
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(dpkg-query -W -f='${Version}' webp)
upstream=${version%%-*}
dest="$PWD/build-libwebp"
if [ ! -f "$dest/libwebp-$upstream/CMakeLists.txt" ]; then
  apt="$dest/apt"
  mkdir -p "$apt/lists/partial" "$apt/parts"
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  cat >"$apt/sources.list" <<LIST
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm main
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=$keyring] http://deb.debian.org/debian-security bookworm-security main
LIST
  options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
    -o "APT::Sandbox::User=root")  # _apt may not write here
  apt-get "${options[@]}" update >&2
  (cd "$dest" && apt-get "${options[@]}" source --only-source "libwebp=$version" >&2)
fi
echo "$dest/libwebp-$upstream"
