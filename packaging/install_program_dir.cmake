# The install steps that copying files cannot do, run by `cmake --install` after the files are
# in place. The including code sets kelvane_dir (the program directory under the prefix),
# kelvane_gui, KELVANE_INSTALL_DEMO, kelvane_skp and kelvane_skp_demo (the stand-in and its
# demo-disk generator in the build tree), kelvane_desktop_entry (its template), kelvane_bindir
# and kelvane_datadir.

# file(INSTALL) adds DESTDIR itself; every other step adds it as root.
set(root "$ENV{DESTDIR}")
set(program_dir "${CMAKE_INSTALL_PREFIX}/${kelvane_dir}")

# The upload log is the workstation's record of every export: made empty where there is none,
# never replaced. The installed kelvane-cli makes it, as support staff would.
execute_process(COMMAND "${root}${program_dir}/kelvane-cli" init "${root}${program_dir}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "kelvane-cli init could not make the upload log in ${root}${program_dir}")
endif()
# An upload log that an earlier exporter kept as an Access database stays as it is: Kelvane
# takes it over when it first opens it. Its header names the engine at offset 4.
# "Standard Jet DB" or "Standard ACE DB", compared in hexadecimal as the file is binary.
file(READ "${root}${program_dir}/Uplog.mdb" log_head LIMIT 15 OFFSET 4 HEX)
if(log_head STREQUAL "5374616e64617264204a6574204442"
   OR log_head STREQUAL "5374616e6461726420414345204442")
  message(STATUS "Uplog.mdb in ${root}${program_dir} is an earlier exporter's Access database: "
                 "Kelvane takes it over when it first starts, keeping the original as "
                 "Uplog.access.mdb (or now: kelvane-cli import-log --dry-run shows what it holds)")
endif()

# The stand-in device library only on request, and never over a library already there: that
# one is the vendor's.
if(KELVANE_INSTALL_DEMO)
  if(EXISTS "${root}${program_dir}/libskp.so")
    message(STATUS "Kept the device library already in ${root}${program_dir}; no demo disk")
  else()
    file(INSTALL "${kelvane_skp}" DESTINATION "${program_dir}")
    execute_process(COMMAND "${kelvane_skp_demo}" --if-absent "${root}${program_dir}/skpdisk"
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "skp-demo could not write the demo disk")
    endif()
  endif()
endif()

# The commands on the PATH are links into the program directory; the programs find their
# directory through the link.
set(commands kelvane-cli)
if(kelvane_gui)
  list(APPEND commands kelvane)
endif()
file(MAKE_DIRECTORY "${root}${CMAKE_INSTALL_PREFIX}/${kelvane_bindir}")
file(RELATIVE_PATH to_program_dir "${CMAKE_INSTALL_PREFIX}/${kelvane_bindir}" "${program_dir}")
foreach(command IN LISTS commands)
  message(STATUS "Installing: ${root}${CMAKE_INSTALL_PREFIX}/${kelvane_bindir}/${command}")
  file(CREATE_LINK "${to_program_dir}/${command}"
       "${root}${CMAKE_INSTALL_PREFIX}/${kelvane_bindir}/${command}" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_PREFIX}/${kelvane_bindir}/${command}")
endforeach()

# The desktop entry starts the program by its full path in the program directory.
if(kelvane_gui)
  file(READ "${kelvane_desktop_entry}" entry)
  string(REGEX REPLACE "\nExec=[^\n]*" "\nExec=\"${program_dir}/kelvane\"" entry "${entry}")
  set(entry_file "${CMAKE_INSTALL_PREFIX}/${kelvane_datadir}/applications/kelvane.desktop")
  message(STATUS "Installing: ${root}${entry_file}")
  file(WRITE "${root}${entry_file}" "${entry}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry_file}")
endif()
