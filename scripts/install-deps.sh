#!/bin/sh
# Installs every Debian package the build and the tests need.
# Idempotent: does nothing when all are present, runs apt-get update once otherwise.
set -eu

PACKAGES="
cmake ninja-build g++ lld pkg-config
libgtest-dev libgmock-dev libbenchmark-dev
libbullet-dev librecast-dev
libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
libimgui-dev nlohmann-json3-dev libcurl4-openssl-dev
libsqlite3-dev libenet-dev libsodium-dev
libprotobuf-dev protobuf-compiler
fonts-dejavu-core fonts-droid-fallback xvfb xauth
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
echo "installing:$missing"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
# shellcheck disable=SC2086
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
