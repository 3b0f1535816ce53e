#!/usr/bin/env bash
# Installs the Debian packages that building and testing leavemsg needs.
# As root it runs apt-get; otherwise it prints the one line to run.
set -euo pipefail

packages=(cmake g++ make pkg-config libncurses-dev libcrypt-dev libgtest-dev libgmock-dev
          nlohmann-json3-dev tmux python3 dpkg-dev)
if [ "${1:-}" = "--with-fuzz" ]; then packages+=(clang libclang-rt-dev); fi
if [ "${1:-}" = "--with-bench" ]; then packages+=(tty-clock); fi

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
