# Static build for x86-64 Linux on musl (package musl-dev):
#   cmake -S . -B build-amd64-musl -DCMAKE_TOOLCHAIN_FILE=cmake/musl-amd64.cmake
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_STRIP strip)
set(TTYRATE_MUSL_LIB /usr/lib/x86_64-linux-musl)
set(TTYRATE_UAPI /usr/include)
# The host's asm headers lie in its multiarch directory.
set(TTYRATE_UAPI_ASM /usr/include/x86_64-linux-gnu/asm)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
