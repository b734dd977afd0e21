# Static libraries built from this Debian release's source packages, for
# the scripts of each build (tools/windows/build-deps.sh,
# tools/linux/build-deps.sh, tools/web/build-deps.sh). Sourced; the caller
# gives set_folders its two folders (DEPS, where the libraries go:
# include/, lib/, logs/, stamps/; SOURCES, where the tarballs are kept),
# sets TOOLS (the host packages a build needs), ALL_LIBS (in build order),
# SRCPKG (library -> source package), INSTALLED (library -> the files it
# must leave under DEPS) and a build_LIB function for each, then calls
# build_all.

# apt waits for a dpkg lock held by someone else instead of failing.
APT=(apt-get -o DPkg::Lock::Timeout=600)
# sudo only when not root already.
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

# DEPS and SOURCES from the folders a script is given, made and absolute.
set_folders() {  # DEPS_DIR SOURCES_DIR
  mkdir -p "$1" "$2"
  DEPS=$(cd "$1" && pwd)
  SOURCES=$(cd "$2" && pwd)
}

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

# Installs the Debian packages that are missing.
ensure_packages() {
  local p missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    $SUDO "${APT[@]}" update -qq
    $SUDO env DEBIAN_FRONTEND=noninteractive "${APT[@]}" install -y -qq "${missing[@]}"
  fi
}

# Installs the tools and fetches the missing tarballs, once; the lock keeps
# two builds at the same time from downloading into SOURCES together.
prepare() {
  local lib pkg
  exec 9>"$SOURCES/.lock"
  flock 9
  ensure_packages "${TOOLS[@]}"
  for lib in "${ALL_LIBS[@]}"; do
    pkg=${SRCPKG[$lib]}
    [ -n "$(orig_tarball "$pkg")" ] && [ -f "$(orig_tarball "$pkg")" ] && continue
    ensure_deb_src
    fetch_orig "$pkg"
  done
  exec 9>&-
}

# A fresh copy of a library's sources to build in; the caller is left there.
unpack() {
  local tarball
  tarball=$(orig_tarball "${SRCPKG[$1]}")
  echo "unpacking $tarball"
  rm -rf "$DEPS/build/$1"
  mkdir -p "$DEPS/build/$1"
  tar -xf "$tarball" -C "$DEPS/build/$1" --strip-components=1
  cd "$DEPS/build/$1"
}

# Builds and installs only libmpg123 from a configured mpg123 (JOBS jobs):
# this version has no switch to skip the programs, libout123 and libsyn123.
make_libmpg123() {
  make -j"$JOBS" src/libmpg123/libmpg123.la
  make install-libLTLIBRARIES install-includeHEADERS install-nodist_includeHEADERS install-pkgconfigDATA \
    lib_LTLIBRARIES=src/libmpg123/libmpg123.la include_HEADERS=src/libmpg123/fmt123.h \
    nodist_include_HEADERS=src/libmpg123/mpg123.h pkgconfig_DATA=libmpg123.pc
}

check_installed() {
  local f absent=0 files
  read -ra files <<<"${INSTALLED[$1]}"
  for f in "${files[@]}"; do
    [ -e "$DEPS/$f" ] || { echo "missing after install: $DEPS/$f"; absent=1; }
  done
  return $absent
}

# Every library not built yet, in order, each with its log; a stamp names
# the tarball it was built from. FOR says what for in a failure.
build_all() {  # FOR
  local lib stamp log start rc
  mkdir -p "$DEPS/logs" "$DEPS/stamps"
  for lib in "${ALL_LIBS[@]}"; do
    stamp=$DEPS/stamps/$lib
    if [ -f "$stamp" ]; then
      echo "$lib: already built ($(cat "$stamp"))"
      continue
    fi
    log=$DEPS/logs/$lib.log
    start=$SECONDS
    set +e
    (
      set -e
      prepare
      "build_$lib"
      check_installed "$lib"
    ) >"$log" 2>&1
    rc=$?
    set -e
    if [ $rc -ne 0 ]; then
      echo "$lib: FAILED for $1, end of $log:" >&2
      tail -n 40 "$log" >&2
      exit 1
    fi
    basename "$(orig_tarball "${SRCPKG[$lib]}")" >"$stamp"
    rm -rf "$DEPS/build/$lib"
    echo "$lib: built ($(cat "$stamp"), $((SECONDS - start)) s)"
  done
  rmdir "$DEPS/build" 2>/dev/null || true
}
