# Static build for every 32-bit ARM core from ARMv5TE up on musl (package
# musl-dev:armel, whose own objects are ARMv5TE too):
#   cmake -S . -B build-armel-musl -DCMAKE_TOOLCHAIN_FILE=cmake/musl-armel.cmake
include(${CMAKE_CURRENT_LIST_DIR}/armel.cmake)
set(TTYRATE_MUSL_LIB /usr/lib/arm-linux-musleabi)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
