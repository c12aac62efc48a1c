cmake_minimum_required(VERSION 3.25)
# Fails unless every program and DLL in DIR imports only DLLs that Windows itself has, so that
# the program directory runs wherever it is copied. OBJDUMP is the cross binutils' objdump.
#   cmake -DOBJDUMP=... -DDIR=... -P check_program_directory.cmake
set(system_dlls advapi32.dll comctl32.dll gdi32.dll kernel32.dll msvcrt.dll odbc32.dll ole32.dll oleaut32.dll
                shell32.dll user32.dll ws2_32.dll)

file(GLOB binaries ${DIR}/*.exe ${DIR}/*.dll)
if(NOT binaries)
  message(FATAL_ERROR "no programs in ${DIR}")
endif()
foreach(binary IN LISTS binaries)
  execute_process(COMMAND ${OBJDUMP} -p ${binary} OUTPUT_VARIABLE listing RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${binary}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" names "${listing}")
  set(imported)
  foreach(name IN LISTS names)
    string(REPLACE "DLL Name: " "" dll "${name}")
    string(TOLOWER "${dll}" dll)
    if(NOT dll IN_LIST system_dlls)
      message(FATAL_ERROR "${binary} imports ${dll}, which is no DLL of Windows itself")
    endif()
    list(APPEND imported ${dll})
  endforeach()
  get_filename_component(file ${binary} NAME)
  message(STATUS "${file}: ${imported}")
endforeach()
