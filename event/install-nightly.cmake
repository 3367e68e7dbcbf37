# Installs the nightly event for quintaro-period: the script, and a systemd
# service and timer for a board's directory, the script naming the
# programs and the service the script where this install puts them.
# CMakeLists.txt sets quintaro_period (the program), quintaro_source,
# quintaro_binary, quintaro_bindir and quintaro_datadir first.
if(NOT EXISTS "${quintaro_period}")
  return()
endif()
# Made for this prefix and staging directory alone: two installs may run
# at once (cpack's among them).
string(MD5 made "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(made "${quintaro_binary}/event/${made}")
file(READ "${quintaro_source}/event/quintaro-nightly.in" script)
# Within the script's single quotes.
string(REPLACE "'" "'\\''" bindir "${CMAKE_INSTALL_PREFIX}/${quintaro_bindir}")
string(REPLACE @BINDIR@ "${bindir}" script "${script}")
file(WRITE "${made}/quintaro-nightly" "${script}")
file(READ "${quintaro_source}/event/quintaro-nightly@.service.in" unit)
string(REPLACE @SCRIPT@ "${CMAKE_INSTALL_PREFIX}/${quintaro_datadir}/quintaro/quintaro-nightly"
       unit "${unit}")
file(WRITE "${made}/quintaro-nightly@.service" "${unit}")
file(INSTALL "${made}/quintaro-nightly"
     DESTINATION "${CMAKE_INSTALL_PREFIX}/${quintaro_datadir}/quintaro"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                      WORLD_READ WORLD_EXECUTE)
file(INSTALL "${made}/quintaro-nightly@.service" "${quintaro_source}/event/quintaro-nightly@.timer"
     DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system")
