#!/usr/bin/env bash
# Builds the data package.
#
#   tools/make_package.sh BUILD_DIR OUT_DIR [--small] [--comets] [--mpcorb FILE]
#                         [--yearly-numbered] [--yearly-hmax H]
#
# OUT_DIR/work is the working directory of the programs (settings file
# "setpar", path file "setpath"); OUT_DIR/el/ is the data directory and
# OUT_DIR/TMP/ the temporary directory beside it. --small builds the small
# package that tests use (short ephemeris span, few objects). --comets builds
# the comets edition (the catalogue of comets, "ngr.eff", "M2C.K2C", settings
# record 14 set); without it the package is the minor-planet edition.
# --mpcorb FILE takes the catalogue from a file in the format of the Minor
# Planet Center's MPCORB.DAT, plain or compressed with gzip, in place of
# KStars' extract of JPL's elements. The yearly element files hold the sets
# of every object (a year of more sets than the 32-bit index word addresses
# gets the wide index). --yearly-numbered and --yearly-hmax H limit them, for
# small disks, to the numbered objects, or to the objects of absolute
# magnitude H or brighter (both together: the numbered objects of H or
# brighter); the others are computed from the catalogue elements by two-body
# motion where a task would use the yearly files.
#
# OUT_DIR/work, OUT_DIR/el and OUT_DIR/TMP are symbolic links to .current/work,
# .current/el and .current/TMP, and OUT_DIR/.current a link to the package in
# place, a directory OUT_DIR/.package.XXXXXX. A build makes its package in a
# directory .package.XXXXXX of its own; when every step has succeeded it
# carries the user's files of the package in place into it
# (tools/carry_over.py: the files the builder did not make, and the user's
# version of a file it made; work/carried.log lists them) and puts it in
# place with one rename(2) of a new .current link over the old one. At every
# moment OUT_DIR/work and OUT_DIR/el are one whole package, the old one or the
# new one, never a package half written; the old one is deleted only after
# the rename. A build that fails or is stopped before the rename leaves the
# package in place as it was; the next build deletes what a stopped build
# left beside it. A package of real directories (built before this layout)
# is put into the layout by its first rebuild, which moves them aside one by
# one as it links each part; what a killed build of that older builder left
# (the old package's directories moved into .replaced.PID) is put back into
# place first. One build runs into OUT_DIR at a time (a lock on the
# directory); another waits for it.
#
# ZELVO_PACKAGE_HOLD=before-swap or after-swap (for tests) stops the build
# just before or just after that rename, saying so, until it is killed.
#
# Each step is a script tools/package/NN-name.sh, run in the order of NN with
#   PKG_DATA        the data directory being built (ends with "/")
#   PKG_WORK        the working directory being built
#   PKG_DATA_FINAL  the data directory where the package will stand (the
#                   settings name it)
#   PKG_BUILD       the build directory (tools under PKG_BUILD/tools)
#   PKG_SMALL       1 for the small package, 0 for the full one
#   PKG_COMETS      1 for the comets edition, 0 for the minor-planet edition
#   PKG_MPCORB      the MPCORB.DAT file of --mpcorb, or empty
#   PKG_YEARLY_LIMIT  the options of mkyearly that limit the yearly files
#   PKG_SRC         the source tree
# A step writes its files into PKG_DATA and the settings values it knows into
# PKG_WORK/setpar.d/NN-name.txt as lines "key value ...", which the last step
# assembles into "setpar" (tools/mksetpar.cpp lists the keys).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 2 ] || { echo "usage: make_package.sh BUILD_DIR OUT_DIR [options]" >&2; exit 2; }
build=$(cd "$1" && pwd)
out=$2
small=0
comets=0
mpcorb=""
limit=()
shift 2
while [ $# -gt 0 ]; do
  case "$1" in
    --small) small=1 ;;
    --comets) comets=1 ;;
    --mpcorb)
      [ $# -ge 2 ] || { echo "make_package: --mpcorb needs a file" >&2; exit 2; }
      mpcorb=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
      [ -r "$mpcorb" ] || { echo "make_package: $2 cannot be read" >&2; exit 2; }
      shift ;;
    --yearly-numbered) limit+=(--numbered) ;;
    --yearly-hmax)
      [ $# -ge 2 ] || { echo "make_package: --yearly-hmax needs a magnitude" >&2; exit 2; }
      limit+=(--hmax "$2")
      shift ;;
    *) echo "make_package: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
[ "$comets" = 1 ] && [ -n "$mpcorb" ] && { echo "make_package: --mpcorb holds minor planets, not comets" >&2; exit 2; }
mkdir -p "$out"
out=$(cd "$out" && pwd)

# One build at a time: the lock is on OUT_DIR itself.
exec 9< "$out"
if ! flock -n 9; then
  echo "make_package: waiting for the build running into $out"
  flock 9
fi

parts=(work el TMP)
# The package in place: the directory .current links to, or none.
current() {
  [ -L "$out/.current" ] && [ -d "$out/.current/" ] && readlink "$out/.current"
  return 0
}
# What a stopped build of this builder left: packages that are not the one
# in place (the build's own, or the one it had just replaced), links not yet
# renamed, a part whose link a killed build had not made yet.
tidy() {
  local keep stale part
  keep=$(current)
  for stale in "$out"/.package.*; do
    [ -e "$stale" ] || continue
    [ -n "$keep" ] && [ "$(basename "$stale")" = "$(basename "$keep")" ] && continue
    # A user's read-only folder carried in it would stop rm; its files may be
    # links shared with the package in place, so only folders are changed.
    find "$stale" -type d ! -perm -u+w -exec chmod u+w {} + 2>/dev/null || true
    rm -rf "$stale"
  done
  rm -f "$out/.current.new" "$out/.work.new" "$out/.el.new" "$out/.TMP.new"
  if [ -n "$keep" ]; then
    for part in "${parts[@]}"; do
      [ -e "$out/$part" ] || [ -L "$out/$part" ] || ln -s ".current/$part" "$out/$part"
    done
  fi
}
# What a stopped build of the older builder left: it moved the old package's
# directories into .replaced.PID one by one, then the new ones in from
# .building.PID. The old package goes back into place whole.
for stale in "$out"/.replaced.*; do
  [ -d "$stale" ] || continue
  kill -0 "${stale##*.}" 2>/dev/null && continue
  for part in "${parts[@]}"; do
    [ -e "$stale/$part" ] || continue
    if [ -e "$out/$part" ]; then mv "$out/$part" "$stale/$part.new"; fi
    mv "$stale/$part" "$out/$part"
    echo "package: $out/$part, which a stopped build had moved aside, put back"
  done
  rm -rf "$stale"
done
for stale in "$out"/.building.*; do
  [ -e "$stale" ] || continue
  kill -0 "${stale##*.}" 2>/dev/null || rm -rf "$stale"
done
tidy

scratch=$(mktemp -d "$out/.package.XXXXXX")
trap tidy EXIT
chmod "$(umask -S)" "$scratch"
mkdir -p "$scratch/work/setpar.d" "$scratch/el" "$scratch/TMP"
export PKG_DATA="$scratch/el/" PKG_WORK="$scratch/work" PKG_DATA_FINAL="$out/el/" PKG_BUILD="$build" \
  PKG_SMALL=$small PKG_COMETS=$comets PKG_MPCORB="$mpcorb" PKG_YEARLY_LIMIT="${limit[*]:-}" PKG_SRC="$src"
for step in "$src"/tools/package/[0-9][0-9]-*.sh; do
  echo "package: $(basename "$step")"
  bash "$step" 9>&-
done

/usr/bin/python3 "$src/tools/carry_over.py" "$out" "$scratch" "$build" 9>&-
# On the disk before it is in place.
sync -f "$scratch"

hold() {  # the test hook above
  [ "${ZELVO_PACKAGE_HOLD:-}" = "$1" ] || return 0
  echo "package: holding $1"
  while :; do sleep 0.1; done
}
# Into place: one rename. A package of real directories has them moved aside
# (into a directory that tidy deletes) as each part gets its link.
hold before-swap
ln -s "$(basename "$scratch")" "$out/.current.new"
if [ -e "$out/.current" ] && [ ! -L "$out/.current" ]; then mv "$out/.current" "$(mktemp -d "$out/.package.XXXXXX")/"; fi
mv -T "$out/.current.new" "$out/.current"
hold after-swap
retired=""
for part in "${parts[@]}"; do
  [ -L "$out/$part" ] && [ "$(readlink "$out/$part")" = ".current/$part" ] && continue
  if [ -e "$out/$part" ] && [ ! -L "$out/$part" ]; then
    [ -n "$retired" ] || retired=$(mktemp -d "$out/.package.XXXXXX")
    mv "$out/$part" "$retired/$part"
  fi
  ln -s ".current/$part" "$out/.$part.new"
  mv -T "$out/.$part.new" "$out/$part"
done
echo "package ready: working directory $out/work, data directory $out/el/"
