# 64-bit Windows (x86_64), for workstations whose vendor skp.dll is a 64-bit library.
# cmake -S . -B build-win64 --toolchain cmake/mingw-x86_64.cmake
set(KELVANE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
