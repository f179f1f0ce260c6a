# Cross build for every 32-bit ARM core from ARMv5TE up (armel: ARM926,
# ARM1176 of the Raspberry Pi Zero and 1, every ARMv7 and 32-bit ARMv8)
# with Debian's cross compilers (package g++-arm-linux-gnueabi):
#   cmake -S . -B build-armel -DCMAKE_TOOLCHAIN_FILE=cmake/armel.cmake
# The architecture is named here rather than taken from the compiler's
# defaults: ARMv5TE, ARM mode, soft float.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(TTYRATE_TRIPLE arm-linux-gnueabi)
set(TTYRATE_DEB_ARCH armel)
set(TTYRATE_ARCH_FLAGS "-march=armv5te -marm -mfloat-abi=soft")
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
