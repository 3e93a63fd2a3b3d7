#!/usr/bin/env bash
# The C++ sources as .clang-format lays them out: clang-format 14's dry run over every file
# git tracks (or, outside a checkout, every .cpp and .h under the source folders) must change
# nothing. Usage: check_format.sh SOURCE_FOLDER CLANG_FORMAT
set -euo pipefail
cd "$1"
clang_format=$2
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find src tests tools bench fuzz -name '*.cpp' -o -name '*.h')
fi
[ "${#files[@]}" -gt 0 ] || { echo "no sources found under $1" >&2; exit 1; }
if ! "$clang_format" --dry-run --Werror "${files[@]}"; then
  echo "Run: $clang_format -i \$(git ls-files '*.cpp' '*.h')" >&2
  exit 1
fi
echo "${#files[@]} files as .clang-format lays them out"
