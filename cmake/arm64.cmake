# Cross build for 64-bit ARM Linux (arm64) with Debian's cross compilers
# (package g++-aarch64-linux-gnu):
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/arm64.cmake
# The linker's 64 KiB alignment of the load segments stays, so that one
# executable runs on kernels with 4, 16 or 64 KiB pages.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TTYRATE_TRIPLE aarch64-linux-gnu)
set(TTYRATE_DEB_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
