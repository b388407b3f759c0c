#!/bin/sh
# Installs what is missing, builds the program into build/ and starts it. build/ is configured
# with the tests, as ./test.sh and ./demo.sh configure it, so the README's other commands find
# their targets there after any of them; only the program is built here.
set -e
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -DMIROVA_TESTS=ON >/dev/null
cmake --build build --target mirova --parallel "$(nproc)"
# After the build's output, one line tells that the window is coming and how to end it.
echo "Mirova is running; close its window to end."
exec ./build/mirova "$@"
