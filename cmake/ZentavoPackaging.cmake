# Installation and packages. Two install components:
#   program  the program directory: executables, delivered data, help, bitmaps,
#            licence; relative to the prefix, so it unpacks anywhere;
#   system   the desktop's view of an installation under /opt/zentavo:
#            commands on the PATH, desktop entry, icons, AppStream metainfo,
#            man pages, /etc/zentavo/zentavo.conf.
# `cpack` in the build folder makes the archive of the program component (TGZ)
# and the Debian package of both (DEB); cmake/ZentavoCPackOptions.cmake.in
# tells the two apart.

set(ZENTAVO_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(ZENTAVO_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(ZENTAVO_DEB_PREFIX /opt/zentavo)
file(MAKE_DIRECTORY ${ZENTAVO_PACKAGING_OUT})

# --- program ---------------------------------------------------------------
set(ZENTAVO_PROGRAM_TARGETS zentavo-db)
foreach(t zentavo zentavo-calendar zentavop)
  if(TARGET ${t})
    list(APPEND ZENTAVO_PROGRAM_TARGETS ${t})
  endif()
endforeach()
install(TARGETS ${ZENTAVO_PROGRAM_TARGETS} RUNTIME DESTINATION . COMPONENT program)
if(TARGET zentavo_calendar_data)
  install(FILES ${ZENTAVO_PROGRAM_DIR}/calendara.dbf DESTINATION . COMPONENT program)
endif()
if(TARGET zentavo_postal_data)
  install(FILES ${ZENTAVO_PROGRAM_DIR}/posdddsa.dbf DESTINATION . COMPONENT program)
endif()
if(TARGET zentavo_program_files)
  # The delivered files by name: build/program may also hold data of a trial run.
  file(GLOB ZENTAVO_INSTALL_HELP CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/help/*)
  list(TRANSFORM ZENTAVO_INSTALL_HELP REPLACE "^${CMAKE_SOURCE_DIR}/help/" "${ZENTAVO_PROGRAM_DIR}/help/")
  install(FILES ${ZENTAVO_INSTALL_HELP} DESTINATION help COMPONENT program)
  install(FILES ${ZENTAVO_PROGRAM_DIR}/bitmaps/zentavo.ico DESTINATION bitmaps COMPONENT program)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/THIRD-PARTY.md ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION . COMPONENT program)

# --- system ----------------------------------------------------------------
# Absolute destinations: this component is for the Debian package only.
string(TIMESTAMP ZENTAVO_RELEASE_DATE "%Y-%m-%d" UTC)
configure_file(${ZENTAVO_PACKAGING_DIR}/org.zentavo.Zentavo.metainfo.xml.in
               ${ZENTAVO_PACKAGING_OUT}/org.zentavo.Zentavo.metainfo.xml @ONLY)
foreach(page zentavo zentavo-db)
  configure_file(${ZENTAVO_PACKAGING_DIR}/${page}.1 ${ZENTAVO_PACKAGING_OUT}/${page}.1 @ONLY)
endforeach()
find_program(ZENTAVO_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${ZENTAVO_PACKAGING_OUT}/zentavo.1.gz ${ZENTAVO_PACKAGING_OUT}/zentavo-db.1.gz
  COMMAND ${ZENTAVO_GZIP} -9nf -k ${ZENTAVO_PACKAGING_OUT}/zentavo.1 ${ZENTAVO_PACKAGING_OUT}/zentavo-db.1
  DEPENDS ${ZENTAVO_PACKAGING_OUT}/zentavo.1 ${ZENTAVO_PACKAGING_OUT}/zentavo-db.1
  COMMENT "Compressing the man pages"
  VERBATIM)
add_custom_target(zentavo_man_pages ALL DEPENDS ${ZENTAVO_PACKAGING_OUT}/zentavo.1.gz
                                                ${ZENTAVO_PACKAGING_OUT}/zentavo-db.1.gz)
# The commands on the PATH are links into the installation; /proc/self/exe
# still names /opt/zentavo/zentavo, so the delivered files are found there.
file(MAKE_DIRECTORY ${ZENTAVO_PACKAGING_OUT}/bin)
foreach(command zentavo zentavo-db)
  file(CREATE_LINK ${ZENTAVO_DEB_PREFIX}/${command} ${ZENTAVO_PACKAGING_OUT}/bin/${command} SYMBOLIC)
endforeach()
install(FILES ${ZENTAVO_PACKAGING_OUT}/bin/zentavo ${ZENTAVO_PACKAGING_OUT}/bin/zentavo-db
        DESTINATION /usr/bin COMPONENT system)
install(FILES ${ZENTAVO_PACKAGING_DIR}/zentavo.desktop DESTINATION /usr/share/applications COMPONENT system)
install(FILES ${ZENTAVO_PACKAGING_OUT}/org.zentavo.Zentavo.metainfo.xml DESTINATION /usr/share/metainfo
        COMPONENT system)
if(TARGET zentavo_program_files)
  install(FILES ${ZENTAVO_PACKAGING_OUT}/zentavo.png DESTINATION /usr/share/icons/hicolor/256x256/apps
          COMPONENT system)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/bitmaps/zentavo.svg DESTINATION /usr/share/icons/hicolor/scalable/apps
        COMPONENT system)
install(FILES ${ZENTAVO_PACKAGING_OUT}/zentavo.1.gz ${ZENTAVO_PACKAGING_OUT}/zentavo-db.1.gz
        DESTINATION /usr/share/man/man1 COMPONENT system)
install(FILES ${ZENTAVO_PACKAGING_DIR}/zentavo.conf DESTINATION /etc/zentavo COMPONENT system)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION /usr/share/doc/zentavo RENAME copyright COMPONENT system)

# --- packages --------------------------------------------------------------
set(CPACK_PACKAGE_NAME zentavo)
set(CPACK_PACKAGE_VENDOR "Zentavo")
set(CPACK_PACKAGE_CONTACT "Zentavo <zentavo@zentavo.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "schedule, card file and projects of a small business")
set(CPACK_PACKAGE_DESCRIPTION
    "Zentavo is a desktop database program for small businesses that run projects: a daily \
schedule and diary with the solar and Korean lunar date, sun, moon and tides, a card file \
of contacts, project templates and working projects, in xBase tables of a program \
directory that several PCs may share.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.zentavo.example/")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR "TGZ;DEB")
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_FILE_NAME "zentavo-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 0)

set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What dpkg-shlibdeps cannot see: the Korean fonts the windows are drawn with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-nanum, fonts-nanum-coding")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fcitx5-frontend-qt6 | ibus, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${ZENTAVO_PACKAGING_DIR}/debian/postinst ${ZENTAVO_PACKAGING_DIR}/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

configure_file(${CMAKE_SOURCE_DIR}/cmake/ZentavoCPackOptions.cmake.in ${CMAKE_BINARY_DIR}/ZentavoCPackOptions.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/ZentavoCPackOptions.cmake)
include(CPack)
