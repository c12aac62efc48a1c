# The setup program of this width, Kelvane-Setup-x86.exe or Kelvane-Setup-x64.exe in the build
# directory, made by makensis (Debian's nsis) from the program directory: `make windows-installer`.
find_program(KELVANE_MAKENSIS makensis REQUIRED)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(arch x64)
else()
  set(arch x86)
endif()
set(KELVANE_SETUP ${CMAKE_BINARY_DIR}/Kelvane-Setup-${arch}.exe)
# The setup program installs stripped programs; their debug information stays in the build
# directory, in debug/, for the analysis of a crash.
set(stripped_dir ${CMAKE_BINARY_DIR}/setup-files)
# makensis runs every time: whether Kelvane.exe is in the program directory decides what the
# setup program holds, and a file that appears is no dependency CMake could know of.
add_custom_target(windows_installer ALL
  COMMAND ${CMAKE_COMMAND} -DOBJCOPY=${CMAKE_OBJCOPY} -DPROGRAM_DIR=${KELVANE_PROGRAM_DIR}
          -DSTRIPPED_DIR=${stripped_dir} -DDEBUG_DIR=${CMAKE_BINARY_DIR}/debug
          -P ${CMAKE_CURRENT_SOURCE_DIR}/strip_programs.cmake
  COMMAND ${KELVANE_MAKENSIS} -V2 -INPUTCHARSET UTF8 -DARCH=${arch}
          -DBINDIR=${stripped_dir} -DOUTFILE=${KELVANE_SETUP} -DVERSION=${PROJECT_VERSION}
          ${CMAKE_CURRENT_SOURCE_DIR}/kelvane.nsi
  COMMENT "Setup program ${KELVANE_SETUP}"
  VERBATIM)
add_dependencies(windows_installer program_directory)

if(KELVANE_TESTS)
  add_test(NAME windows_installer
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/windows_installer_test.sh
                   ${KELVANE_SETUP} ${CMAKE_BINARY_DIR}/wine-安装 ${arch} ${PROJECT_VERSION}
                   ${KELVANE_PROGRAM_DIR} ${CMAKE_OBJDUMP})
endif()
