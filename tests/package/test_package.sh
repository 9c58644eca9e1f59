#!/usr/bin/env bash
# Builds the Debian package from a built tree into a temporary folder and checks it.
set -euo pipefail
build="$1"
source="$2"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >/dev/null
"$source/scripts/check-package" "$out"/korvex_*.deb
# A package that lacks a dependency is refused by the check.
mkdir "$out/bad"
dpkg-deb -R "$out"/korvex_*.deb "$out/bad/tree"
sed -i 's/^Depends: .*/Depends: libc6/' "$out/bad/tree/DEBIAN/control"
dpkg-deb -b "$out/bad/tree" "$out/bad/korvex_bad.deb" >/dev/null
if "$source/scripts/check-package" "$out/bad/korvex_bad.deb" 2>/dev/null; then
  echo "the check accepted a package without its dependencies" >&2
  exit 1
fi
