#!/usr/bin/env bash
# A minimal Debian 12 system with only what a desktop has for graphics and
# sound, to run the Linux release on (tests/test_linux_archive.sh): made
# once with debootstrap from Debian's packages and kept outside the clone;
# made anew when it is missing or incomplete (no mark of a finished build,
# or one for another list of packages). Needs root.
#   tools/linux/clean-root.sh [ROOT]          the base: Mesa's GL and DRI, X11
#                                             and Wayland client libraries,
#                                             ALSA and PulseAudio client libraries
#   tools/linux/clean-root.sh --gtk [ROOT]    also a layer over it with GTK 3
#                                             (ROOT-gtk, for an overlay mount)
# ROOT defaults to /var/cache/quenzal-clean-root. Prints what it did, how
# long it took and the size.
set -euo pipefail
gtk=0
if [ "${1:-}" = "--gtk" ]; then
  gtk=1
  shift
fi
ROOT=${1:-/var/cache/quenzal-clean-root}
GTK_LAYER=$ROOT-gtk
SUITE=bookworm
MIRROR=http://deb.debian.org/debian
PACKAGES=(
  libgl1 libglx-mesa0 libgl1-mesa-dri libegl1 libegl-mesa0
  libx11-6 libx11-xcb1 libxext6 libxcursor1 libxi6 libxfixes3 libxrandr2 libxrender1 libxss1 libxkbcommon0
  libwayland-client0 libwayland-cursor0 libwayland-egl1
  libasound2 libpulse0
)
# GTK and the loader of its theme's SVG pictures, as a GTK desktop has them.
GTK_PACKAGES=(libgtk-3-0 librsvg2-common)
MARK=.quenzal-clean-root

[ "$(id -u)" -eq 0 ] || { echo "making a root with debootstrap needs root" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "debootstrap is missing (tools/install-deps.sh)" >&2; exit 1; }
mkdir -p "$(dirname "$ROOT")"
# One maker at a time; the others wait and then reuse its work.
exec 9>"$ROOT.lock"
flock 9

# The mark names what was asked for; a root without it is half made.
want="$SUITE ${PACKAGES[*]}"
if [ -f "$ROOT/$MARK" ] && [ "$(cat "$ROOT/$MARK")" = "$want" ]; then
  echo "clean root: reused $ROOT ($(du -sh "$ROOT" | cut -f1))"
else
  started=$SECONDS
  rm -rf "$ROOT" "$GTK_LAYER"
  log=$(mktemp)
  if ! debootstrap --variant=minbase --include="$(IFS=,; echo "${PACKAGES[*]}")" "$SUITE" "$ROOT" "$MIRROR" \
      >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
  # Downloaded packages are not part of a desktop.
  rm -rf "$ROOT"/var/cache/apt/archives/*.deb
  echo "$want" >"$ROOT/$MARK"
  echo "clean root: made $ROOT in $((SECONDS - started)) s ($(du -sh "$ROOT" | cut -f1))"
fi

# GTK as a layer of its own, so the base stays without it: installed by
# apt in the root seen through an overlay whose upper folder is the layer.
if [ $gtk -eq 1 ]; then
  want_gtk="$want + ${GTK_PACKAGES[*]}"
  if [ -f "$GTK_LAYER/$MARK" ] && [ "$(cat "$GTK_LAYER/$MARK")" = "$want_gtk" ]; then
    echo "GTK layer: reused $GTK_LAYER ($(du -sh "$GTK_LAYER" | cut -f1))"
  else
    started=$SECONDS
    rm -rf "$GTK_LAYER" "$GTK_LAYER.work" "$GTK_LAYER.mnt"
    mkdir -p "$GTK_LAYER" "$GTK_LAYER.work" "$GTK_LAYER.mnt"
    mount -t overlay overlay -o "lowerdir=$ROOT,upperdir=$GTK_LAYER,workdir=$GTK_LAYER.work" "$GTK_LAYER.mnt"
    mount --bind /proc "$GTK_LAYER.mnt/proc"
    set +e
    cp /etc/resolv.conf "$GTK_LAYER.mnt/etc/resolv.conf" 2>/dev/null
    log=$(mktemp)
    chroot "$GTK_LAYER.mnt" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
      sh -c "apt-get update -qq && apt-get install -y -qq --no-install-recommends ${GTK_PACKAGES[*]} && apt-get clean" \
      >"$log" 2>&1
    rc=$?
    set -e
    umount "$GTK_LAYER.mnt/proc"
    umount "$GTK_LAYER.mnt"
    rm -rf "$GTK_LAYER.work" "$GTK_LAYER.mnt"
    if [ $rc -ne 0 ]; then
      tail -n 30 "$log" >&2
      rm -rf "$GTK_LAYER" "$log"
      exit 1
    fi
    rm -f "$log"
    rm -rf "$GTK_LAYER"/var/lib/apt/lists
    echo "$want_gtk" >"$GTK_LAYER/$MARK"
    echo "GTK layer: made $GTK_LAYER in $((SECONDS - started)) s ($(du -sh "$GTK_LAYER" | cut -f1))"
  fi
fi
