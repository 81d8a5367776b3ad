#!/bin/sh
# Builds the interface check for another target and runs it where this machine can.
#
#   check_interface_target.sh run|compile OUTPUT SOURCE_DIR COMPILER [FLAG...]
#
# Exits 77 (a skipped test) when the compiler is not installed.
set -eu
mode=$1 output=$2 source_dir=$3 compiler=$4
shift 4
if ! command -v "$compiler" >/dev/null 2>&1; then
  echo "skipped: $compiler is not installed (scripts/install-deps installs it)"
  exit 77
fi
flags="-std=c++20 -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Werror -I$source_dir"
if [ "$mode" = run ]; then
  "$compiler" "$@" $flags "$source_dir/tests/host/interface_slots_check.cpp" -o "$output"
  "$output"
else
  "$compiler" "$@" $flags -c "$source_dir/tests/host/interface_slots_check.cpp" -o "$output"
  echo "the plug-in interface's layout holds for $compiler"
fi
