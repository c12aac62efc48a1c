# What the Windows build (cmake/mingw-*.cmake) puts in place of Debian's packages: SQLite's
# amalgamation, fetched and checked by scripts/fetch-sqlite, compiled into a static library;
# GoogleTest compiled from Debian's sources with the cross compiler; and the way test programs
# under Wine name files of the build machine.

# SQLite::SQLite3, as find_package(SQLite3) gives it on Linux.
set(KELVANE_SQLITE_DIR ${CMAKE_BINARY_DIR}/_deps/sqlite)
execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/fetch-sqlite ${KELVANE_SQLITE_DIR}
                RESULT_VARIABLE fetched)
if(NOT fetched EQUAL 0)
  message(FATAL_ERROR "SQLite's amalgamation could not be fetched into ${KELVANE_SQLITE_DIR}")
endif()
add_library(kelvane_sqlite3 STATIC ${KELVANE_SQLITE_DIR}/sqlite3.c)
target_include_directories(kelvane_sqlite3 SYSTEM PUBLIC ${KELVANE_SQLITE_DIR})
# Conservative: serialised use from any thread, no extensions loaded at run time; the rest
# as SQLite ships it. Its own code is not held to the project's warnings.
target_compile_definitions(kelvane_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION)
target_compile_options(kelvane_sqlite3 PRIVATE -w)
set_target_properties(kelvane_sqlite3 PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
add_library(SQLite::SQLite3 ALIAS kelvane_sqlite3)

# The test programs' GoogleTest, built for the target from /usr/src/googletest.
if(KELVANE_TESTS)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/_deps/googletest EXCLUDE_FROM_ALL
                   SYSTEM)
  foreach(gtest_target gtest gtest_main gmock gmock_main)
    set_target_properties(${gtest_target} PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
  endforeach()
endif()

# Wine shows the build machine's root as drive Z:, so a path of the build tree handed to a
# test program (a compile definition, an environment variable) starts with this.
set(KELVANE_TARGET_PATH_PREFIX "Z:")
