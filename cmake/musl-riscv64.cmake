# Static build for 64-bit RISC-V Linux on musl.  Debian 12 has no riscv64
# musl: scripts/build-for riscv64 unpacks Debian 13's musl-dev:riscv64
# into the cache, where this file finds it:
#   cmake -S . -B build-riscv64-musl -DCMAKE_TOOLCHAIN_FILE=cmake/musl-riscv64.cmake
include(${CMAKE_CURRENT_LIST_DIR}/riscv64.cmake)
if(NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(cache $ENV{XDG_CACHE_HOME})
else()
  set(cache $ENV{HOME}/.cache)
endif()
set(TTYRATE_MUSL_LIB ${cache}/ttyrate/trixie/musl-dev-riscv64/usr/lib/riscv64-linux-musl)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
