# Cross build for 64-bit ARM Linux with Debian's cross toolchain (g++-aarch64-linux-gnu), and the
# results run on this machine under user-mode QEMU (qemu-user):
#   cmake -S . -B build-arm64 --toolchain cmake/toolchains/aarch64-linux-gnu.cmake \
#         -DGLOOP_RESOURCES_DIR=$PWD/build/Resources
# The programs keep the standard interpreter path (/lib/ld-linux-aarch64.so.1) of a real ARM
# machine; the emulator starts them through the cross libc's loader with its libraries, so no
# ARM files are needed outside /usr/aarch64-linux-gnu (QEMU's -L sysroot option is not used).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(GLOOP_CROSS_TRIPLE aarch64-linux-gnu)
set(GLOOP_CROSS_SYSROOT /usr/${GLOOP_CROSS_TRIPLE} CACHE PATH "Target libraries of the cross toolchain")
set(CMAKE_C_COMPILER ${GLOOP_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${GLOOP_CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH ${GLOOP_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config would answer with this machine's x86-64 libraries.
set(ENV{PKG_CONFIG_LIBDIR} ${GLOOP_CROSS_SYSROOT}/lib/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${GLOOP_CROSS_SYSROOT})

find_program(GLOOP_QEMU_AARCH64 qemu-aarch64)
if(GLOOP_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${GLOOP_QEMU_AARCH64}
      ${GLOOP_CROSS_SYSROOT}/lib/ld-linux-aarch64.so.1 --library-path ${GLOOP_CROSS_SYSROOT}/lib)
endif()
