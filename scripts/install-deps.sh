#!/usr/bin/env bash
# Installs the Debian packages that building and testing leavemsg needs.
# As root it runs apt-get; otherwise it prints the one line to run.
#   --with-fuzz   also clang and its fuzzing runtime
#   --with-bench  also the measuring sticks of the benchmarks
#   --with-package  also the tools of scripts/check-package.sh
#   --with-console  also QEMU and mmdebstrap, for scripts/check-console.sh
set -euo pipefail

# The build; then what the end-to-end tests run: tmux and python3 drive the programs, procps's
# pgrep, ps and kill find and signal them, jq is what the recipes of docs/notify.md call.
packages=(cmake g++ make pkg-config libncurses-dev libcrypt-dev libgtest-dev
          nlohmann-json3-dev dpkg-dev tmux python3 procps jq)
for flag in "$@"; do
  case "$flag" in
    --with-fuzz) packages+=(clang libclang-rt-dev) ;;
    --with-bench) packages+=(tty-clock) ;;
    --with-package) packages+=(lintian systemd binutils) ;;
    --with-console) packages+=(qemu-system-x86 mmdebstrap e2fsprogs) ;;
    *) echo "install-deps.sh: no option $flag (try --with-fuzz, --with-bench, --with-package or --with-console)" >&2; exit 2 ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "leavemsg needs these packages. Run:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
