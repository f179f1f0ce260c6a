# Static build for 64-bit ARM Linux (arm64) on musl (package musl-dev:arm64):
#   cmake -S . -B build-arm64-musl -DCMAKE_TOOLCHAIN_FILE=cmake/musl-arm64.cmake
include(${CMAKE_CURRENT_LIST_DIR}/arm64.cmake)
set(TTYRATE_MUSL_LIB /usr/lib/aarch64-linux-musl)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
