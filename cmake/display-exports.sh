#!/bin/sh
# display-exports.sh NM MODULE LIST
# What an executable that loads the display module exports for it, as a list for the linker's
# --export-dynamic-symbol-list: every symbol the module leaves to others, of which the
# executable's engine code holds the engine's part, and the statics of inline functions and
# templates (unique symbols) that both sides hold a copy of and must share. Versioned names are
# the system libraries', which the executable does not define.
set -eu
{
    echo "{"
    "$1" -D --undefined-only "$2" | awk '$NF !~ /@/ { print "  " $NF ";" }'
    "$1" -D --defined-only "$2" | awk '$2 == "u" { print "  " $3 ";" }'
    echo "};"
} >"$3.tmp"
mv "$3.tmp" "$3"
