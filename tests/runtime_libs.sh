#!/bin/sh
# The tool needs the C library alone at run time and never allocates.
#	runtime_libs.sh TOOL		dynamic: libc.so.6 alone
#	runtime_libs.sh --static TOOL	static: no loader, no C++ runtime
set -eu
if [ "$1" = --static ]; then
	tool=$2
	readelf -lW "$tool" | grep -q INTERP && { echo "asks for a loader"; exit 1; }
	readelf -d "$tool" | grep -q 'no dynamic section' || { echo "not static"; exit 1; }
	defined=$(nm "$tool")
	# libstdc++ would show by name; a dynamic one by its NEEDED.
	cxx=$(echo "$defined" | grep -E ' (__cxa_|__gxx_|_ZNSt|_ZSt)' || true)
	[ -z "$cxx" ] || { echo "brings the C++ runtime: $cxx"; exit 1; }
else
	tool=$1
	needed=$(readelf -d "$tool" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
	[ "$needed" = "libc.so.6" ] || { echo "needs: $needed"; exit 1; }
	defined=$(nm -D --undefined-only "$tool")
fi
heap=$(echo "$defined" |
	grep -E ' ((malloc|calloc|realloc|free)(@.*)?|_Zn[wa].*|_Zd[la].*)$' || true)
[ -z "$heap" ] || { echo "uses the heap: $heap"; exit 1; }
echo "the C library alone, no heap, no C++ runtime"
