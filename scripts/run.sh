#!/usr/bin/env bash
# Installs what the workbench needs, builds it, prepares the bundled data
# package under build/package (once) and starts the main program in the
# package's working directory.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# The programs and the package's tools only: the test command builds the tests
# and the benchmarks in the same tree.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DZELVO_BENCH=OFF
cmake --build build -j"$(nproc)"
[ -f build/package/work/setpar ] || tools/make_package.sh build build/package
echo "The data package is ready in build/package (working directory build/package/work)."
# The programs work in the package's working directory ("setpar", "setpath"),
# a link into the package in place: the program is named from the tree's root.
root=$(pwd)
cd build/package/work
exec "$root/build/zelvo/zelvo" "$@"
