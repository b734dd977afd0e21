# Upstream sources of this Debian release's packages, for the scripts that
# build static libraries from them (tools/windows/build-deps.sh,
# tools/linux/build-deps.sh, tools/web/build-deps.sh). Sourced; the caller
# sets SOURCES (where the tarballs are kept) and SUDO ("sudo" or empty).

# apt waits for a dpkg lock held by someone else instead of failing.
APT=(apt-get -o DPkg::Lock::Timeout=600)

# apt-get source needs deb-src entries: mirror the binary Debian ones.
ensure_deb_src() {
  [ -n "$(apt-cache showsrc zlib 2>/dev/null)" ] && return 0
  if ! grep -qsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
      /etc/apt/sources.list.d/*.sources; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
        $SUDO tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
    elif grep -qs '^deb ' /etc/apt/sources.list; then
      sed -n 's/^deb /deb-src /p' /etc/apt/sources.list |
        $SUDO tee /etc/apt/sources.list.d/debian-src.list >/dev/null
    else
      echo "no Debian apt source found to mirror as deb-src" >&2
      return 1
    fi
  fi
  $SUDO "${APT[@]}" update -qq
  [ -n "$(apt-cache showsrc zlib 2>/dev/null)" ] || { echo "apt still knows no source packages" >&2; return 1; }
}

# Upstream tarball of a source package, once fetched and checked: SOURCES_DIR
# keeps its name in <package>.orig.
orig_tarball() {
  [ -f "$SOURCES/$1.orig" ] && echo "$SOURCES/$(cat "$SOURCES/$1.orig")"
  return 0
}

# Fetches one package's upstream tarball, newest version first. The mirror may
# lack some files of the newest (security) upload, so older versions of the
# release are tried too; their .orig is usually the same. apt-get's exit
# status is not trusted (a missing .asc fails it although the tarball
# arrived): the SHA256 from the Sources index decides.
fetch_orig() {
  local pkg=$1 spec uris line name sum
  for spec in $(apt-cache showsrc "$pkg" | awk -v p="$pkg" '/^Version:/ {print p "=" $2}' | sort -u -r -V); do
    uris=$(cd "$SOURCES" && apt-get source --print-uris --download-only "$spec" 2>&1) || true
    # apt leaves out a file it already holds and has checked.
    name=$(echo "$uris" | sed -n "s/^Skipping already downloaded file '\(.*\.orig\.tar\.[a-z0-9]*\)'$/\1/p" | head -n 1)
    if [ -n "$name" ]; then
      echo "$name" >"$SOURCES/$pkg.orig"
      return 0
    fi
    line=$(echo "$uris" | awk '$2 ~ /\.orig\.tar\.(gz|bz2|xz)$/ {print $2, $4; exit}')
    [ -n "$line" ] || continue
    name=${line%% *}
    sum=${line#* SHA256:}
    if ! echo "$sum  $SOURCES/$name" | sha256sum -c --status 2>/dev/null; then
      (cd "$SOURCES" && apt-get source --download-only "$spec") || true
    fi
    if echo "$sum  $SOURCES/$name" | sha256sum -c --status 2>/dev/null; then
      echo "$name" >"$SOURCES/$pkg.orig"
      return 0
    fi
  done
  echo "could not fetch the upstream tarball of $pkg" >&2
  return 1
}
