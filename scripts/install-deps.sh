#!/bin/sh
# Installs the Debian packages the build and the tests need, only when missing.
# Packages given as arguments are installed with them (scripts/fuzz.sh adds clang).
set -e
PACKAGES="cmake g++ make pkg-config qtbase5-dev libqt5serialport5-dev libhidapi-dev libudev-dev \
socat xvfb xauth fonts-noto-cjk fonts-tlwg-norasi python3 $*"
missing=""
for p in $PACKAGES; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
