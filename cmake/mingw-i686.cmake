# 32-bit Windows (i686), for workstations whose vendor skp.dll is a 32-bit library.
# cmake -S . -B build-win32 --toolchain cmake/mingw-i686.cmake
set(KELVANE_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# Optimised without a frame pointer, as release builds are: a call into the device library that
# left the stack pointer wrong would show at once rather than be covered by the frame.
set(CMAKE_C_FLAGS_INIT "-fomit-frame-pointer")
set(CMAKE_CXX_FLAGS_INIT "-fomit-frame-pointer")
