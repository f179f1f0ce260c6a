# Cross build for 64-bit RISC-V Linux (riscv64, RV64GC, lp64d) with
# Debian's cross compilers (package g++-riscv64-linux-gnu):
#   cmake -S . -B build-riscv64 -DCMAKE_TOOLCHAIN_FILE=cmake/riscv64.cmake
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(TTYRATE_TRIPLE riscv64-linux-gnu)
set(TTYRATE_DEB_ARCH riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
