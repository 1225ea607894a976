# Installation: `cmake --install <build> [--prefix P]`, DESTDIR honoured.
#
#   <prefix>/bin/ravelko                          launcher
#   <prefix>/lib/ravelko/ravelko                  the program
#   <prefix>/lib/ravelko/SkinH_EL.dll             its skinning library
#   <prefix>/lib/ravelko/*.mp3                    the 46 clips
#   <prefix>/share/doc/ravelko/CREDITS.md         every clip's source, licence and author
#   <prefix>/share/doc/ravelko/LICENSE            the program's licence (GPL-3.0-or-later)
#   <prefix>/share/doc/ravelko/licences/*.txt     the full text of every licence the clips carry
#   <prefix>/share/applications/ravelko.desktop
#   <prefix>/share/icons/hicolor/<N>x<N>/apps/ravelko.png, scalable/apps/ravelko.svg
#
# The program finds its clips and its library in the folder of its own
# executable, so it gets a folder of its own rather than sharing bin/. The
# library goes in beside it: the program writes its carried copy there only
# when none is present, so an installed program never writes into its folder,
# and that folder may belong to root or be read-only.

include(GNUInstallDirs)

set(RAVELKO_INSTALL_PROGRAM_DIR "lib/ravelko" CACHE STRING
  "Folder of the program, its clips and its skinning library (relative to the prefix)")

install(TARGETS ravelko RUNTIME DESTINATION ${RAVELKO_INSTALL_PROGRAM_DIR})
install(TARGETS skinh_el LIBRARY DESTINATION ${RAVELKO_INSTALL_PROGRAM_DIR})
file(GLOB ravelko_install_clips CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/clips/*.mp3)
install(FILES ${ravelko_install_clips} DESTINATION ${RAVELKO_INSTALL_PROGRAM_DIR})

# The clips' credits and licence texts go with every copy (CC BY and CC BY-SA
# require them), where the desktop keeps a package's documents.
set(RAVELKO_INSTALL_DOC_DIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/ravelko")
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${RAVELKO_INSTALL_DOC_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/assets/clips/SOURCES.md DESTINATION ${RAVELKO_INSTALL_DOC_DIR}
  RENAME CREDITS.md)
install(FILES ${RAVELKO_LICENCE_TEXTS} DESTINATION ${RAVELKO_INSTALL_DOC_DIR}/licences)

# The launcher finds the program relative to itself, so the whole prefix can
# be moved or copied elsewhere and still start. A program folder (or a bin
# folder) given as an absolute path cannot move, so it is written in whole.
if(IS_ABSOLUTE "${RAVELKO_INSTALL_PROGRAM_DIR}")
  set(ravelko_written "${RAVELKO_INSTALL_PROGRAM_DIR}")
  set(RAVELKO_LAUNCH_DIR "${ravelko_written}")
elseif(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
  set(ravelko_written "${CMAKE_INSTALL_PREFIX}/${RAVELKO_INSTALL_PROGRAM_DIR}")
  set(RAVELKO_LAUNCH_DIR "${ravelko_written}")
else()
  file(RELATIVE_PATH ravelko_written "/p/${CMAKE_INSTALL_BINDIR}" "/p/${RAVELKO_INSTALL_PROGRAM_DIR}")
  if(ravelko_written STREQUAL "")
    set(ravelko_written .)
  endif()
  set(RAVELKO_LAUNCH_DIR "$here/${ravelko_written}")
endif()
# The folder goes into the script between double quotes.
foreach(ravelko_char "\"" "`" "\\" "$")
  string(FIND "${ravelko_written}" "${ravelko_char}" ravelko_at)
  if(NOT ravelko_at EQUAL -1)
    message(FATAL_ERROR "RAVELKO_INSTALL_PROGRAM_DIR: the launcher cannot hold a folder with ${ravelko_char} in it")
  endif()
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/packaging/ravelko.in ${CMAKE_BINARY_DIR}/packaging/ravelko @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/ravelko DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${CMAKE_SOURCE_DIR}/packaging/ravelko.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 24 32 48 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/assets/icon/icon-${size}-32bit.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ravelko.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/assets/icon/ravelko.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
