# The Windows setup program. Each width's build strips its programs for it (target setup_files:
# setup-files/, their debug information in debug/ for the analysis of a crash); the 64-bit build
# makes the one setup program of both widths, Kelvane-Setup.exe in its build directory, with
# makensis (Debian's nsis), from its own files and those of the 32-bit build named by
# KELVANE_WIN32_BUILD: `make windows-installer`.
find_program(KELVANE_MAKENSIS makensis REQUIRED)
set(KELVANE_SETUP_FILES ${CMAKE_BINARY_DIR}/setup-files)
add_custom_target(setup_files ALL
  COMMAND ${CMAKE_COMMAND} -DOBJCOPY=${CMAKE_OBJCOPY} -DPROGRAM_DIR=${KELVANE_PROGRAM_DIR}
          -DSTRIPPED_DIR=${KELVANE_SETUP_FILES} -DDEBUG_DIR=${CMAKE_BINARY_DIR}/debug
          -P ${CMAKE_CURRENT_SOURCE_DIR}/strip_programs.cmake
  COMMENT "Stripped programs for the setup program in ${KELVANE_SETUP_FILES}"
  VERBATIM)
# The files run every time: whether Kelvane.exe is in the program directory decides what the
# setup program holds, and a file that appears is no dependency CMake could know of.
add_dependencies(setup_files program_directory)

if(NOT CMAKE_SIZEOF_VOID_P EQUAL 8)
  return()
endif()
set(KELVANE_WIN32_BUILD ${CMAKE_SOURCE_DIR}/build-win32 CACHE PATH
    "The 32-bit Windows build whose programs the setup program carries beside this build's")
if(NOT EXISTS ${KELVANE_WIN32_BUILD}/CMakeCache.txt)
  message(STATUS "No 32-bit Windows build in ${KELVANE_WIN32_BUILD}: no setup program")
  return()
endif()
set(KELVANE_SETUP ${CMAKE_BINARY_DIR}/Kelvane-Setup.exe)
add_custom_target(windows_installer ALL
  COMMAND ${CMAKE_COMMAND} --build ${KELVANE_WIN32_BUILD} --target setup_files
  COMMAND ${KELVANE_MAKENSIS} -V2 -INPUTCHARSET UTF8 -DBINDIR32=${KELVANE_WIN32_BUILD}/setup-files
          -DBINDIR64=${KELVANE_SETUP_FILES} -DOUTFILE=${KELVANE_SETUP} -DVERSION=${PROJECT_VERSION}
          ${CMAKE_CURRENT_SOURCE_DIR}/kelvane.nsi
  COMMENT "Setup program ${KELVANE_SETUP}"
  VERBATIM)
add_dependencies(windows_installer setup_files)

if(KELVANE_TESTS)
  add_test(NAME windows_installer
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/windows_installer_test.sh
                   ${KELVANE_SETUP} ${CMAKE_BINARY_DIR}/wine-安装 ${PROJECT_VERSION}
                   ${KELVANE_WIN32_BUILD}/setup-files ${KELVANE_SETUP_FILES} ${CMAKE_OBJDUMP})
endif()
