#!/usr/bin/env bash
# Checks the desk on the console it is made for: a Debian 12 machine in QEMU,
# booted to the desk service on tty1 with the package installed and the kiosk
# set-up of docs/desk.md applied. The screen is read from the PC's own text
# buffer, keys are typed on its keyboard and its speaker is recorded; see
# tests/console/console_check.py for the checks themselves.
#
# The root file system (mmdebstrap, from this machine's own apt sources) and
# the disk image are cached under ${LEAVEMSG_CACHE:-~/.cache/leavemsg}/console,
# reused while the package list and the .deb stay the same.
# Without root, /dev/kvm, QEMU or mmdebstrap it says so and skips (exit 0).
# Usage: scripts/check-console.sh [BUILD_DIR]      (default: build)
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$source_dir/build}"
cache="${LEAVEMSG_CACHE:-$HOME/.cache/leavemsg}/console"
# The machine: what the desk needs, and a kernel to boot it.
packages="systemd,systemd-sysv,udev,kbd,dbus,linux-image-amd64"
suite=bookworm

skip() { echo "check-console: skipped: $*"; exit 0; }
fail() { echo "check-console: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || skip "needs root (mmdebstrap, chroot and mkfs.ext4 -d build the machine)"
[ -e /dev/kvm ] || skip "no /dev/kvm on this machine"
for tool in qemu-system-x86_64 mmdebstrap mkfs.ext4 python3; do
  command -v "$tool" >/dev/null || skip "$tool is missing (scripts/install-deps.sh --with-console installs it)"
done
sources=()
[ -f /etc/apt/sources.list ] && grep -q '^[[:space:]]*deb ' /etc/apt/sources.list && sources+=(/etc/apt/sources.list)
for file in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -f "$file" ] && sources+=("$file")
done
[ ${#sources[@]} -gt 0 ] || skip "this machine has no apt sources to build the Debian 12 root file system from"

# The package, from the same script as the package check takes it.
deb="$(bash "$source_dir/scripts/make-package.sh" "$build")"
build="$(cd "$build" && pwd)"

mkdir -p "$cache"
started=$SECONDS

# 1. The root file system, keyed on the package list (and the sources it comes from).
base_key="$( (echo "$suite $packages"; cat "${sources[@]}") | sha256sum | cut -c1-16)"
base="$cache/rootfs-$base_key.tar"
if [ ! -f "$base" ]; then
  echo "check-console: building the root file system (a few minutes, once)"
  rm -f "$cache"/rootfs-*.tar
  mmdebstrap --quiet --variant=minbase --include="$packages" "$suite" "$base.part" "${sources[@]}" ||
    fail "mmdebstrap could not build the root file system"
  mv "$base.part" "$base"
fi

# 2. The disk image: that root file system, the package installed, the kiosk
#    set-up of docs/desk.md and the check's own serial shell; keyed on the
#    root file system, the .deb and this script.
image_key="$( (echo "$base_key"; sha256sum "$deb" "$0" | cut -d' ' -f1) | sha256sum | cut -c1-16)"
image="$cache/image-$image_key"
if [ ! -f "$image/disk.ext4" ]; then
  rm -rf "$cache"/image-*
  root="$(mktemp -d "$cache/root.XXXXXX")"
  trap 'umount "$root/proc" 2>/dev/null || true; rm -rf "$root"' EXIT
  chmod 755 "$root"
  tar -C "$root" -xf "$base"
  mount -t proc proc "$root/proc"
  cp "$deb" "$root/tmp/leavemsg.deb"
  chroot "$root" dpkg -i /tmp/leavemsg.deb >/dev/null || fail "dpkg could not install $(basename "$deb") in the image"
  rm "$root/tmp/leavemsg.deb"
  # The owner's kiosk set-up, step by step as docs/desk.md gives it, from the
  # examples the package installs.
  examples=/usr/share/doc/leavemsg/examples
  chroot "$root" sh -e -c "
    cp $examples/sysctl-leavemsg-desk.conf /etc/sysctl.d/90-leavemsg-desk.conf
    mkdir -p /etc/systemd/logind.conf.d /etc/leavemsg
    cp $examples/logind-leavemsg-desk.conf /etc/systemd/logind.conf.d/leavemsg-desk.conf
    cp $examples/leavemsg-desk.keymap /etc/leavemsg/desk.keymap
    cp $examples/leavemsg-desk-keys.service /etc/systemd/system/
    systemctl enable leavemsg-desk-keys.service
    systemctl mask ctrl-alt-del.target kbrequest.target
    systemctl enable leavemsg@tty1.service
  " >/dev/null 2>&1 || fail "the kiosk set-up of docs/desk.md failed in the image"
  # The check's own way in: a root shell on the serial port, without echo or
  # prompt, that says when it is ready.
  mkdir -p "$root/etc/systemd/system/serial-getty@ttyS0.service.d"
  cat >"$root/etc/systemd/system/serial-getty@ttyS0.service.d/autologin.conf" <<'EOF'
[Service]
ExecStart=
ExecStart=-/sbin/agetty --autologin root --noclear --keep-baud 115200 %I linux
EOF
  cat >"$root/root/.bash_profile" <<'EOF'
stty -echo -onlcr
bind 'set enable-bracketed-paste off'
PS1=''
PROMPT_COMMAND=''
export SYSTEMD_COLORS=0 SYSTEMD_PAGER=cat
echo CHECK-SHELL-READY
EOF
  echo leavemsg-desk >"$root/etc/hostname"
  umount "$root/proc"
  kernel="$(ls "$root"/boot/vmlinuz-* | sort -V | tail -n 1)"
  initrd="$(ls "$root"/boot/initrd.img-* | sort -V | tail -n 1)"
  mkdir -p "$image.part"
  cp "$kernel" "$image.part/vmlinuz"
  cp "$initrd" "$image.part/initrd.img"
  size_mb=$(( $(du -sm "$root" | cut -f1) + 400 ))
  mkfs.ext4 -q -F -L desk -d "$root" "$image.part/disk.ext4" "${size_mb}M" || fail "mkfs.ext4 could not make the disk image"
  rm -rf "$root"
  trap - EXIT
  mv "$image.part" "$image"
  echo "check-console: root file system and disk image ready in $((SECONDS - started)) s"
fi

# 3. The machine booted and the checks run.
work="$build/console-check"
rm -rf "$work"
mkdir -p "$work"
exec python3 "$source_dir/tests/console/console_check.py" --image "$image" --work "$work"
