#!/usr/bin/env bash
# Installs, as root, the MinGW cross compilers and Wine for the Windows builds.
set -euo pipefail
# dpkg-dev and webp: the encoder is built from Debian's libwebp source, and
# its outputs compared with Debian's cwebp. tmux is the terminal of the
# console tests, Xvfb and xdotool the desktop of the console-window ones.
"$(dirname "$0")"/install-packages.sh g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix \
  wine wine64 wine32:i386 qemu-user dpkg-dev webp tmux xvfb xdotool

# Some kernels cannot run 32-bit x86 programs, and 32-bit Wine is one; there
# qemu-user runs them instead.
if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
  binfmt=/proc/sys/fs/binfmt_misc
  [ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt"
  [ -e "$binfmt/qemu-i386" ] ||
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386:F' \
      >"$binfmt/register"
  /usr/lib/wine/wine --version >/dev/null
fi
