# What the cross toolchain files share: Debian's cross compilers for
# TTYRATE_TRIPLE, with libraries and headers from its own tree.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${TTYRATE_TRIPLE}-g++)
set(CMAKE_STRIP ${TTYRATE_TRIPLE}-strip)
set(CMAKE_FIND_ROOT_PATH /usr/${TTYRATE_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The target's architecture flags, where the toolchain file names them.
# CMake reads a toolchain file more than once: set, never append.
set(CMAKE_CXX_FLAGS_INIT "${TTYRATE_ARCH_FLAGS}")
# The kernel's uapi headers of the target, for the musl builds.
set(TTYRATE_UAPI /usr/${TTYRATE_TRIPLE}/include)
