# What the setup program installs: stripped copies of the program directory's programs and
# libraries in STRIPPED_DIR, their debug information in DEBUG_DIR (NAME.debug, which each
# stripped file names in its .gnu_debuglink) for the analysis of a crash on a workstation.
#   cmake -DOBJCOPY=... -DPROGRAM_DIR=... -DSTRIPPED_DIR=... -DDEBUG_DIR=... -P strip_programs.cmake
file(REMOVE_RECURSE ${STRIPPED_DIR})
file(MAKE_DIRECTORY ${STRIPPED_DIR} ${DEBUG_DIR})
foreach(name Kelvane.exe kelvane-cli.exe Zentrik.dll skp.dll skp-demo.exe)
  if(NOT EXISTS ${PROGRAM_DIR}/${name})
    continue()
  endif()
  execute_process(
    COMMAND ${OBJCOPY} --only-keep-debug ${PROGRAM_DIR}/${name} ${DEBUG_DIR}/${name}.debug
    COMMAND_ERROR_IS_FATAL ANY)
  # The link is made from the debug file's directory, so that it names the file alone.
  execute_process(
    COMMAND ${OBJCOPY} --strip-all --add-gnu-debuglink=${name}.debug ${PROGRAM_DIR}/${name}
            ${STRIPPED_DIR}/${name}
    WORKING_DIRECTORY ${DEBUG_DIR}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
