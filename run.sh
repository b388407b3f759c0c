#!/bin/sh
# Installs what is missing, builds into build/ and starts the program.
set -e
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -DMIROVA_TESTS=OFF >/dev/null
cmake --build build --parallel "$(nproc)"
exec ./build/mirova "$@"
