#!/usr/bin/env bash
# Builds the Debian package in a build folder (configured first if it is new)
# and prints the path of the .deb it made. The package check and the console
# check both take their package from here, so they test the same thing.
# Usage: scripts/make-package.sh BUILD_DIR
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:?usage: scripts/make-package.sh BUILD_DIR}"

[ -f "$build/CMakeCache.txt" ] || cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
build="$(cd "$build" && pwd)"
cmake --build "$build" -j "$(nproc)" --target leavemsg leavemsg-admin leavemsg_compressed_docs >/dev/null
rm -f "$build"/leavemsg_*.deb
if ! output="$(cd "$build" && cpack -G DEB 2>&1)"; then
  echo "$output" >&2
  exit 1
fi
packages=("$build"/leavemsg_*.deb)
if [ ! -f "${packages[0]}" ]; then
  echo "make-package: cpack made no leavemsg_*.deb in $build" >&2
  exit 1
fi
echo "${packages[0]}"
