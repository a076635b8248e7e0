#!/usr/bin/env bash
# Fetches Debian's source of a library, the version of an installed package
# built from it, into build-sources/ (once), for the Windows builds: usage
# fetch-source.sh SOURCE PACKAGE, as in "libwebp webp". A private apt setup
# that only knows the source index leaves the machine's own apt as it was.
# Prints the source folder.
set -euo pipefail
cd "$(dirname "$0")/.."
source_name=$1
full=$(dpkg-query -W -f='${Version}' "$2")
version=${full#*:}  # the epoch is not in the folder's name
upstream=${version%%-*}
dest="$PWD/build-sources"
folder="$dest/$source_name-$upstream"
if [ ! -d "$folder" ]; then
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
  [ -n "$(ls "$apt/lists" 2>/dev/null | grep -v partial)" ] || apt-get "${options[@]}" update >&2
  # The security archive here serves its packages but not always their
  # sources: then the newest source of the same upstream version that can be
  # fetched, which the Windows build and its licences name.
  fetched=
  for try in "$full" $(apt-cache "${options[@]}" showsrc "$source_name" | sed -n 's/^Version: //p' |
    grep "^${full%%-*}-" | sort -V -r); do
    if (cd "$dest" && apt-get "${options[@]}" source --only-source "$source_name=$try" >&2); then
      fetched=$try
      break
    fi
  done
  [ -n "$fetched" ] || { echo "fetch-source.sh: no source of $source_name $upstream" >&2; exit 1; }
  [ "$fetched" = "$full" ] || echo "fetch-source.sh: $source_name $fetched, not $full" >&2
fi
echo "$folder"
