# What both Windows toolchains share: Debian's mingw-w64 compilers in their POSIX-thread
# variant (the win32 variant has no std::thread or std::mutex in this GCC), a program
# directory that needs no DLL but the system's, and Wine to run what was built.
# The including file sets KELVANE_MINGW_TRIPLE first.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${KELVANE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELVANE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KELVANE_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KELVANE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread go into every executable and DLL; only system DLLs
# (KERNEL32, msvcrt, ADVAPI32, ...) remain to be imported.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# The tests run under Wine, in a prefix of the build tree's own (scripts/wine-run), whose
# path holds Chinese characters as a user's profile may.
get_filename_component(_kelvane_source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${_kelvane_source_dir}/scripts/wine-run;${CMAKE_BINARY_DIR}/wine-前缀")
