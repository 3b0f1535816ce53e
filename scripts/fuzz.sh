#!/usr/bin/env bash
# Long fuzzing campaigns: builds the libFuzzer targets in build-fuzz and runs
# each named target (all of them by default) for the given minutes, one after
# the other. Each starts from a scratch copy of its seeds in
# tests/fuzz/corpus/<target>/, so the repository is never written; inputs that
# crash or hang are kept under build-fuzz/crashes/<target>/. Exit status 1 when
# any target found one.
#   scripts/fuzz.sh --minutes 10                 every target for 10 minutes
#   scripts/fuzz.sh --minutes 60 screens_fuzz    one target for an hour
# FUZZ_BUILD_DIR names another build folder than build-fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: scripts/fuzz.sh --minutes N [TARGET...]" >&2
  exit 2
}

minutes=""
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) [ $# -ge 2 ] || usage; minutes="$2"; shift 2 ;;
    --minutes=*) minutes="${1#--minutes=}"; shift ;;
    -h|--help) usage ;;
    -*) echo "fuzz.sh: no option $1" >&2; usage ;;
    *) targets+=("$1"); shift ;;
  esac
done
[[ "$minutes" =~ ^[1-9][0-9]*$ ]] || usage

bash scripts/install-deps.sh --with-fuzz
build="${FUZZ_BUILD_DIR:-build-fuzz}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DLEAVEMSG_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzzers

if [ ${#targets[@]} -eq 0 ]; then
  for binary in "$build"/tests/fuzz/*_fuzz; do targets+=("$(basename "$binary")"); done
fi

scratch="$(mktemp -d "${TMPDIR:-/tmp}/leavemsg-fuzz-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

found=()
for target in "${targets[@]}"; do
  binary="$build/tests/fuzz/$target"
  if [ ! -x "$binary" ]; then
    echo "fuzz.sh: no fuzz target $target in $build/tests/fuzz" >&2
    exit 2
  fi
  corpus="$scratch/$target"
  crashes="$build/crashes/$target"
  mkdir -p "$corpus" "$crashes"
  if [ -d "tests/fuzz/corpus/$target" ]; then cp -R "tests/fuzz/corpus/$target/." "$corpus/"; fi

  echo "== $target for $minutes minute(s); crashes go to $crashes/"
  status=0
  "$binary" -max_total_time=$((minutes * 60)) -max_len=4096 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$crashes/" "$corpus" >"$scratch/$target.log" 2>&1 || status=$?
  tail -n 12 "$scratch/$target.log"
  echo "   the corpus grew to $(find "$corpus" -type f | wc -l) inputs"
  if [ "$status" -ne 0 ]; then
    cp "$scratch/$target.log" "$crashes/fuzz.log"
    found+=("$target")
  fi
done

if [ ${#found[@]} -gt 0 ]; then
  echo "fuzz.sh: found crashes or hangs in: ${found[*]} (inputs and logs under $build/crashes/)" >&2
  exit 1
fi
echo "fuzz.sh: no crash in ${targets[*]}"
