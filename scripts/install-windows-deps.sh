#!/usr/bin/env bash
# Installs, as root, the MinGW cross compilers and Wine for the Windows builds.
set -euo pipefail
# dpkg-dev and webp: the encoder is built from Debian's libwebp source, and
# its outputs compared with Debian's cwebp; nasm assembles libjpeg-turbo's
# fast paths; libz-mingw-w64-dev is Debian's zlib for Windows. tmux is the terminal of the
# console tests, Xvfb and xdotool the desktop of the console-window ones.
"$(dirname "$0")"/install-packages.sh g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix \
  wine wine64 wine32:i386 qemu-user dpkg-dev webp nasm libz-mingw-w64-dev tmux xvfb xdotool

# Some kernels cannot run 32-bit x86 programs, and 32-bit Wine is one; there
# qemu-user runs them instead. WEBPMIRROR_QEMU_I386=1 does the same on a
# kernel that can, so that both ways are tried on one machine: binfmt_misc's
# entry goes before the kernel's own loader. Without it, an entry left from
# such a run is turned off first, so that the kernel is asked again.
binfmt=/proc/sys/fs/binfmt_misc
entry=$binfmt/qemu-i386
[ ! -e "$entry" ] || echo 0 >"$entry"
if [ "${WEBPMIRROR_QEMU_I386:-0}" = 1 ] || ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
  [ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt"
  if [ -e "$entry" ]; then
    echo 1 >"$entry"
  else
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386:F' \
      >"$binfmt/register"
  fi
  /usr/lib/wine/wine --version >/dev/null
fi
