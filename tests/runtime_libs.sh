#!/bin/sh
# The tool needs the C library alone at run time and never allocates.
set -eu
tool=$1
needed=$(readelf -d "$tool" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ "$needed" = "libc.so.6" ] || { echo "needs: $needed"; exit 1; }
heap=$(nm -D --undefined-only "$tool" |
	grep -E ' (malloc|calloc|realloc|free|_Zn[wa]|_Zd[la])' || true)
[ -z "$heap" ] || { echo "uses the heap: $heap"; exit 1; }
echo "libc.so.6 alone, no heap"
