# A static build on musl, with no C++ library: included by the
# musl-ARCH.cmake toolchain files once TTYRATE_MUSL_LIB (musl's library
# directory) and TTYRATE_UAPI (where the kernel's uapi headers lie; the asm
# ones may lie apart, in TTYRATE_UAPI_ASM) are set.
#
# musl's specs file puts musl's headers and libraries in place of glibc's.
# The kernel's linux, asm and asm-generic headers come after musl's own,
# from a directory that holds those three alone, so that no glibc header
# can come in.  The specs go in the compile flags alone, which CMake also
# passes to the link: a second -specs there would fail its compiler check.
set(TTYRATE_MUSL ON)
set(specs ${TTYRATE_MUSL_LIB}/musl-gcc.specs)
if(NOT EXISTS ${specs})
  message(FATAL_ERROR "${specs} is missing: install musl-dev for this architecture")
endif()
if(NOT TTYRATE_UAPI_ASM)
  set(TTYRATE_UAPI_ASM ${TTYRATE_UAPI}/asm)
endif()
set(uapi ${CMAKE_BINARY_DIR}/uapi)
file(MAKE_DIRECTORY ${uapi})
foreach(dir linux asm asm-generic)
  set(from ${TTYRATE_UAPI}/${dir})
  if(dir STREQUAL asm)
    set(from ${TTYRATE_UAPI_ASM})
  endif()
  if(NOT IS_DIRECTORY ${from})
    message(FATAL_ERROR "${from} is missing: the kernel's uapi headers")
  endif()
  file(CREATE_LINK ${from} ${uapi}/${dir} SYMBOLIC)
endforeach()
set(CMAKE_CXX_FLAGS_INIT
  "${TTYRATE_ARCH_FLAGS} -specs=${specs} -nostdinc++ -idirafter ${uapi}")
# No loader applies RELRO to a static musl executable, so its page
# alignment would only pad the file.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,-z,norelro")
