#!/usr/bin/env bash
# The layer check passes on the tree as it is and fails, naming the include, on each arrow
# planted against the table: a module above its layer, an operating-system header outside
# the platform layer, Qt outside the desktop program, a module the table does not know; and
# on a table that allows what no include uses.
set -euo pipefail
project=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fresh_copy() {
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree"
  cp "$project/ARCHITECTURE.md" "$scratch/tree/"
  cp -r "$project/src" "$project/zentrik" "$scratch/tree/"
}

failed=0
fresh_copy
if ! bash "$project/scripts/check-layers" "$scratch/tree" >"$scratch/out" 2>&1; then
  echo "FAIL: the tree as it is was refused:"; cat "$scratch/out"; failed=1
fi

# file, line planted, what the check must say
cases=(
  'src/taxdisk/device_text.cpp|#include "app/settings.h"|taxdisk may not include app'
  'src/uplog/upload_log.cpp|#include "export/export_document.h"|uplog may not include export'
  'src/app/workstation.cpp|#include <unistd.h>|app may not include <unistd.h>'
  'src/export/auto_export.cpp|#include <QString>|export may not include <QString>'
  'src/cli/cli.cpp|#include <windows.h>|cli may not include <windows.h>'
  'src/extra/extra.cpp|#include "platform/paths.h"|src/extra: a module that the layer table does not name'
  'zentrik/zentrik.cpp|#include <windows.h>|zentrik may not include <windows.h>'
)
for entry in "${cases[@]}"; do
  IFS='|' read -r file line expected <<<"$entry"
  fresh_copy
  mkdir -p "$(dirname "$scratch/tree/$file")"
  echo "$line" >>"$scratch/tree/$file"
  if bash "$project/scripts/check-layers" "$scratch/tree" >"$scratch/out" 2>&1; then
    echo "FAIL: '$line' in $file passed the check"; failed=1
  elif ! grep -qF "$expected" "$scratch/out"; then
    echo "FAIL: '$line' in $file: expected '$expected', got:"; cat "$scratch/out"; failed=1
  fi
done
# An allowance that no include uses: the table must say exactly what each module includes.
fresh_copy
sed -i 's/^| `xml` | platform |/| `xml` | platform, taxdisk |/' "$scratch/tree/ARCHITECTURE.md"
if bash "$project/scripts/check-layers" "$scratch/tree" >"$scratch/out" 2>&1; then
  echo "FAIL: a table letting xml include taxdisk passed the check"; failed=1
elif ! grep -qF "src/xml: the layer table lets xml include taxdisk, which it never does" "$scratch/out"; then
  echo "FAIL: the unused allowance was not named:"; cat "$scratch/out"; failed=1
fi
exit $failed
