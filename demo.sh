#!/bin/sh
# Installs what is missing, builds the program against a simulated device into build/ and starts
# it: the program's own start, with a device behind the hidapi stand-in that answers everything.
set -e
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -DMIROVA_TESTS=ON >/dev/null
cmake --build build --target mirova_demo --parallel "$(nproc)"
exec ./build/tests/tools/mirova_demo "$@"
