#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that both programs, the
# icon and a valid desktop entry arrive where a desktop looks for them.
set -euo pipefail
build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
for f in bin/sarvel_gui bin/sarvel_batch share/applications/sarvel-dunak.desktop \
         share/icons/hicolor/scalable/apps/sarvel-dunak.svg; do
  [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
[ -x "$prefix/bin/sarvel_batch" ] || { echo "sarvel_batch is not executable"; exit 1; }
"$prefix/bin/sarvel_batch" --help >/dev/null
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/sarvel-dunak.desktop"
fi
echo "install ok"
