#!/usr/bin/env bash
# Runs the README's test command, scripts/test.sh, on a fresh Debian 12: a minimal root file
# system holding nothing but git and ca-certificates, made with mmdebstrap from this machine's
# own apt sources, with a clean clone of this repository inside, run there as root. So every
# package the build and the tests use must come from scripts/install-deps.sh.
#
# The base root is cached as a tarball under ${LEAVEMSG_CACHE:-$HOME/.cache/leavemsg}/fresh-root/
# (rebuilt when the apt sources change); each run unpacks a scratch copy and removes it after.
# Without root, mmdebstrap, unshare or chroot it says so in one line and skips (exit 0).
set -euo pipefail
cd "$(dirname "$0")/.."
repository="$PWD"

skip() {
  echo "check-fresh-machine: SKIPPED: $*"
  exit 0
}

[ "$(id -u)" -eq 0 ] || skip "needs root (to build the root file system and chroot into it)"
for tool in mmdebstrap unshare chroot git tar sha256sum; do
  command -v "$tool" >/dev/null || skip "no $tool on this machine"
done
unshare --mount --pid --fork true 2>/dev/null || skip "unshare cannot make mount and pid namespaces here"

# This machine's apt sources, the files apt itself reads.
sources=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -s "$file" ] && grep -qv '^[[:space:]]*\(#\|$\)' "$file" && sources+=("$file")
done
[ ${#sources[@]} -gt 0 ] || skip "no apt sources in /etc/apt/sources.list*"

suite=bookworm
packages=git,ca-certificates
cache="${LEAVEMSG_CACHE:-$HOME/.cache/leavemsg}/fresh-root"
key="$( { echo "$suite $packages"; cat "${sources[@]}"; } | sha256sum | cut -c1-16)"
base="$cache/debian12-$key.tar"

mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9  # one build of the base at a time; runs after it share it
if [ ! -s "$base" ]; then
  echo "check-fresh-machine: building the base root (Debian 12 with $packages)"
  partial="$base.partial"
  rm -f "$partial"
  if ! mmdebstrap --quiet --variant=minbase --include="$packages" --format=tar \
      "$suite" "$partial" "${sources[@]}"; then
    rm -f "$partial"
    skip "mmdebstrap could not build the base root from ${sources[*]}"
  fi
  rm -f "$cache"/debian12-*.tar
  mv "$partial" "$base"
fi
flock -u 9

root="$(mktemp -d "${TMPDIR:-/var/tmp}/leavemsg-fresh.XXXXXX")"
cleanup() {
  # The binds live only in the namespace below, which is gone by now; refuse to remove a tree
  # that still has anything mounted in it all the same.
  if findmnt -rno TARGET | grep -q "^$root/"; then
    echo "check-fresh-machine: $root still has mounts; left in place" >&2
  else
    rm -rf --one-file-system "$root"
  fi
}
trap cleanup EXIT

tar -C "$root" --numeric-owner -xpf "$base"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# A clean clone of what is committed here, as a newcomer would get it.
git clone --quiet --no-hardlinks "$repository" "$root/root/leavemsg"
git -C "$root/root/leavemsg" checkout --quiet --detach "$(git rev-parse HEAD)"
echo "check-fresh-machine: scripts/test.sh in a fresh root at $(git rev-parse --short HEAD)"

# A mount namespace of its own (the binds vanish with it) and a pid namespace of its own (every
# process the tests leave behind ends with it, and /proc is that namespace's).
started=$(date +%s)
status=0
unshare --mount --propagation private --pid --fork --mount-proc="$root/proc" \
  env ROOT="$root" bash -c '
    set -e
    mount --rbind /sys "$ROOT/sys"
    mount --rbind /dev "$ROOT/dev"
    mountpoint -q "$ROOT/dev/pts" || mount --bind /dev/pts "$ROOT/dev/pts"
    exec chroot "$ROOT" /usr/bin/env -i HOME=/root TERM="${TERM:-xterm}" \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      bash -c "cd /root/leavemsg && scripts/test.sh"' || status=$?
echo "check-fresh-machine: scripts/test.sh ended with $status after $(( $(date +%s) - started )) s"
exit "$status"
