#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, then the library's
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer, then the
# fuzz targets of the library's text readers for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
# CTest starts the tests that took longest first when it knows their times
# from an earlier run; a clean clone has none, so the times of a run of the
# whole suite stand in (tests/ctest-costs.txt; names it does not hold run
# after them, in their order).
seed_costs() {
  mkdir -p "$1/Testing/Temporary"
  [ -s "$1/Testing/Temporary/CTestCostData.txt" ] || cp tests/ctest-costs.txt "$1/Testing/Temporary/CTestCostData.txt"
}

# Every C++ source as its .clang-format lays it out.
bash scripts/format.sh --check

# Debug information of functions and line tables only (-g1): a backtrace
# still names functions, files and lines, and the optimised build compiles in
# a quarter less time than with the locations of every variable (-g).
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DZELVO_BENCH=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
# The bundled data package, built anew from the tools of this tree: the
# accuracy checks against independent references run on it. Much of the
# package build runs on one processor, so it runs while the rest of the tree
# compiles.
package_tools=(mkcatalogue mkfallback mksetpar mkopposition mkobserva1 obswrite mkyearly)
cmake --build build -j"$jobs" --target "${package_tools[@]}"
rm -rf build/package
tools/make_package.sh build build/package > build/package.log 2>&1 &
package=$!
trap 'kill "$package" 2>/dev/null || true' EXIT
cmake --build build -j"$jobs"
package_status=0
wait "$package" || package_status=$?
trap - EXIT
cat build/package.log
if ((package_status)); then
  echo "The data package failed to build (status $package_status)." >&2
  exit "$package_status"
fi
seed_costs build
(cd build && ctest --output-on-failure -j"$jobs")

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZELVO_SANITIZE=ON -DZELVO_BENCH=OFF
cmake --build build-asan -j"$jobs"
seed_costs build-asan
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j"$jobs")

# The readers of typed text under libFuzzer, a bounded time each.
bash scripts/fuzz.sh "${ZELVO_FUZZ_SECONDS:-30}"
