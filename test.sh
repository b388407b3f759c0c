#!/bin/sh
# Installs what is missing, builds and runs every test.
# --sanitize builds into build-asan/ with AddressSanitizer and UndefinedBehaviorSanitizer.
set -e
cd "$(dirname "$0")"
BUILD=build
SANITIZE=OFF
if [ "$1" = "--sanitize" ]; then
    BUILD=build-asan
    SANITIZE=ON
fi
./scripts/install-deps.sh
cmake -S . -B "$BUILD" -DMIROVA_TESTS=ON -DMIROVA_SANITIZE="$SANITIZE" >/dev/null
cmake --build "$BUILD" --parallel "$(nproc)"
set +e
cd "$BUILD"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)"
