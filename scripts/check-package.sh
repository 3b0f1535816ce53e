#!/usr/bin/env bash
# Builds the Debian package in a build folder and checks what it holds: both
# programs, both manual pages and the libraries it depends on.
# Usage: scripts/check-package.sh BUILD_DIR
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:?usage: scripts/check-package.sh BUILD_DIR}"
[ -f "$build/CMakeCache.txt" ] || cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
build="$(cd "$build" && pwd)"

cmake --build "$build" -j "$(nproc)" --target leavemsg leavemsg-admin >/dev/null
rm -f "$build"/leavemsg_*.deb
if ! output="$(cd "$build" && cpack -G DEB 2>&1)"; then
  echo "$output" >&2
  exit 1
fi
packages=("$build"/leavemsg_*.deb)
[ -f "${packages[0]}" ] || { echo "check-package: cpack made no leavemsg_*.deb in $build" >&2; exit 1; }
package="${packages[0]}"

contents="$(dpkg-deb -c "$package" | awk '{print $NF}')"
depends="$(dpkg-deb -f "$package" Depends)"
# One package name a line, without version conditions.
depended_on="$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')"
missing=0
for path in ./usr/bin/leavemsg ./usr/bin/leavemsg-admin \
            ./usr/share/man/man1/leavemsg.1 ./usr/share/man/man1/leavemsg-admin.1; do
  if ! grep -qxF "$path" <<<"$contents"; then
    echo "check-package: $(basename "$package") lacks $path" >&2
    missing=1
  fi
done
for library in libc6 libstdc++6 libncursesw6 libcrypt1; do
  if ! grep -qxF "$library" <<<"$depended_on"; then
    echo "check-package: $(basename "$package") does not depend on $library (Depends: $depends)" >&2
    missing=1
  fi
done
[ "$missing" -eq 0 ] || exit 1

# The programs as unpacked from the package run and know their version.
unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$package" "$unpacked"
for program in leavemsg leavemsg-admin; do
  version="$("$unpacked/usr/bin/$program" --version)"
  grep -q "^$program " <<<"$version" || { echo "check-package: $program --version said: $version" >&2; exit 1; }
done
man_page="$(zcat -f "$unpacked/usr/share/man/man1/leavemsg.1"* | head -c 4096)"
grep -q '^\.TH LEAVEMSG 1' <<<"$man_page" || { echo "check-package: leavemsg.1 has no .TH line" >&2; exit 1; }

echo "check-package: $(basename "$package") holds both programs and both manual pages"
echo "check-package: Depends: $depends"
