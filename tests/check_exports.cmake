cmake_minimum_required(VERSION 3.25)
# Fails unless LIBRARY exports exactly the names in EXPORTS, by their plain names. For a shared
# object NM lists its dynamic symbol table; for a Windows DLL OBJDUMP (-p) lists its export
# table, and the DLLs it imports must be among IMPORTS (lower-case names). Both lists are
# separated by commas.
#   cmake -DNM=... -DLIBRARY=... -DEXPORTS=a,b -P check_exports.cmake
#   cmake -DOBJDUMP=... -DLIBRARY=... -DEXPORTS=a,b -DIMPORTS=kernel32.dll,msvcrt.dll -P ...
string(REPLACE "," ";" expected "${EXPORTS}")
string(REPLACE "," ";" IMPORTS "${IMPORTS}")
list(SORT expected)

if(OBJDUMP)
  execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE listing RESULT_VARIABLE result)
else()
  execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE result)
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "listing the symbols of ${LIBRARY} failed: ${result}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(exported)
set(imported)
set(in_export_names FALSE)
foreach(line IN LISTS lines)
  if(OBJDUMP)
    # The export names follow "[Ordinal/Name Pointer] Table" as "[   0] Name", up to a blank line.
    if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
      set(in_export_names TRUE)
    elseif(in_export_names AND line MATCHES "^[ \t]*\\[ *[0-9]+\\] (.+)$")
      list(APPEND exported ${CMAKE_MATCH_1})
    elseif(in_export_names)
      set(in_export_names FALSE)
    endif()
    if(line MATCHES "DLL Name: (.+)$")
      string(TOLOWER "${CMAKE_MATCH_1}" dll)
      list(APPEND imported ${dll})
    endif()
  elseif(line MATCHES "([^ ]+)$")
    # A line is "<address> <type> <name>"; the name is the last field.
    list(APPEND exported ${CMAKE_MATCH_1})
  endif()
endforeach()
list(SORT exported)

if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "${LIBRARY} exports [${exported}], expected [${expected}]")
endif()
message(STATUS "exports: ${exported}")
if(OBJDUMP)
  foreach(dll IN LISTS imported)
    if(NOT dll IN_LIST IMPORTS)
      message(FATAL_ERROR "${LIBRARY} imports ${dll}, which is not among [${IMPORTS}]")
    endif()
  endforeach()
  message(STATUS "imports: ${imported}")
endif()
