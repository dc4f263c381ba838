#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Morvane
# need, when they are missing, and the comma-decimal locale that the
# locale-independence tests run under. With --fuzzing, also what
# scripts/fuzz.sh needs: clang and its libFuzzer and sanitizer runtimes; with
# --benchmarks, what the timed scripts of bench/ compare against.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config binutils
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev libxcb1-dev
    csound sox
    locales xdg-utils acl
)
if [ "${1:-}" = --fuzzing ]; then
    packages+=(clang-14 libclang-rt-14-dev)
fi
if [ "${1:-}" = --benchmarks ]; then
    packages+=(hyperfine python3-mido)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    as_root sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
    as_root locale-gen >/dev/null
fi
