# Cross build for 32-bit ARM Linux from ARMv7 up (armhf: Debian's baseline,
# Thumb-2 and VFPv3-D16; no Raspberry Pi Zero or 1) with Debian's cross compilers
# (package g++-arm-linux-gnueabihf):
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/armhf.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(TTYRATE_TRIPLE arm-linux-gnueabihf)
set(TTYRATE_DEB_ARCH armhf)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
