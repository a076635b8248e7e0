# Sourced by the scripts that run Windows programs: the Wine prefix they
# share, and how to start Wine without address-space randomisation.

# One prefix for all, made once: making it takes minutes. (Through
# qemu-user, the 32-bit set runs in copies of it, on servers of their own.)
export WINEPREFIX="$PWD/build-wine/prefix" WINEDEBUG=-all
# Read by qemu-user alone, where 32-bit programs go through it. Each 32-bit
# Wine start reserves the address space above 2 GB in halves down to 64 KB;
# Debian 12's qemu-user does not honour the "no replace" those asks carry
# and answers each by searching the guest's space page by page: a minute of
# a processor a start, on its default of 4 GB. A guest space that ends 32 MB
# above 2 GB leaves that search little to cross: a start takes some 8 s.
# (Ended at 2 GB, what qemu maps at its top takes the place of Wine's
# shared user data, and no start gets past it.)
export QEMU_RESERVED_VA=0x82000000
mkdir -p build-wine  # Wine makes the prefix, not the folders above it
[ -e "$WINEPREFIX/system.reg" ] || /usr/lib/wine/wine64 wineboot --init </dev/null >/dev/null 2>&1

# Copies a prefix (no server may have it open) for a server of its own.
# Its dlls, 1.2 of its 1.3 GB, are only read: hard links, or a dozen copies
# fill a small disk. What Wine writes in place (the registry, the users'
# folders, the .ini files) is copied.
copy_prefix() {  # from to
  rm -rf "$2"
  cp -al "$1" "$2"
  local file
  while IFS= read -r -d '' file; do
    cp -a --remove-destination "$1/${file#"$2"/}" "$file"
  done < <(find "$2" -type f ! -path "$2/drive_c/windows/system32/*" \
    ! -path "$2/drive_c/windows/syswow64/*" ! -path "$2/drive_c/windows/winsxs/*" -print0)
}

# Starts a server for the prefix that stays up between a suite's many Wine
# processes, and Wine's own services, which a test would otherwise start
# and which would hold its output open. Not a check in itself: where it
# fails, it says what Wine said, and the tests that follow show the rest.
start_wine() {
  local said
  said=$(mktemp)
  if ! { /usr/lib/wine/wineserver64 -p && /usr/lib/wine/wine64 cmd /c exit; } </dev/null >"$said" 2>&1; then
    echo "starting Wine in $WINEPREFIX failed: $(cat "$said")" >&2
  fi
  rm -f "$said"
}

# With address-space randomisation, about one 64-bit Wine start in a few
# thousand fails ("failed to map the shared user data"), and a test sees a
# file that was not converted. Turned off, where the system lets us.
no_aslr=()
if setarch "$(uname -m)" -R true 2>/dev/null; then no_aslr=(setarch "$(uname -m)" -R); fi
