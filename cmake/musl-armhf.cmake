# Static build for 32-bit ARM Linux (armhf) on musl (package musl-dev:armhf):
#   cmake -S . -B build-armhf-musl -DCMAKE_TOOLCHAIN_FILE=cmake/musl-armhf.cmake
include(${CMAKE_CURRENT_LIST_DIR}/armhf.cmake)
set(TTYRATE_MUSL_LIB /usr/lib/arm-linux-musleabihf)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
