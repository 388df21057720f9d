#!/usr/bin/env bash
# Fails when a C++ file of the tree is not laid out as .clang-format says,
# naming the files; `clang-format -i <file>` mends them.
set -euo pipefail
root=$1
formatter=$2
cd "$root"
mapfile -d '' files < <(find src tests tools bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if ! findings=$("$formatter" --dry-run --Werror "${files[@]}" 2>&1); then
  echo "Not laid out as .clang-format says (run: clang-format -i <file>):"
  grep -o '^[^:]*\.\(cpp\|h\)' <<<"$findings" | sort -u | sed 's/^/  /'
  exit 1
fi
echo "All ${#files[@]} C++ files are laid out as .clang-format says."
