#!/usr/bin/env bash
# Builds the library's libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time from its seed
# corpus. Usage: scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVO_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)"
# The targets run side by side, as many at a time as there are processors,
# each for its full time; their reports are printed one after the other.
jobs=$(nproc)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
run_target() {
  local target=$1 work
  work=$(mktemp -d)
  cp fuzz/corpus/$target/* "$work"/
  local rc=0
  (cd build-fuzz && ./fuzz/fuzz_$target -max_total_time="$seconds" -max_len=200 -print_final_stats=1 \
      "$work" > "$logs/$target.log" 2>&1) || rc=$?
  rm -rf "$work"
  return $rc
}
declare -A pid
status=0
targets=(cntl cnto inpdat namn1)
report() {
  local target=$1
  echo "fuzz_$target: $seconds s"
  if ! wait "${pid[$target]}"; then status=1; fi
  tail -n 12 "$logs/$target.log"
}
running=()
for target in "${targets[@]}"; do
  if ((${#running[@]} >= jobs)); then
    report "${running[0]}"
    running=("${running[@]:1}")
  fi
  run_target "$target" &
  pid[$target]=$!
  running+=("$target")
done
for target in "${running[@]}"; do report "$target"; done
exit $status
