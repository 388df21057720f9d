# What an installed Tallyvane consists of besides the program, and the
# Debian package made of it (scripts/package.sh runs cpack on this build).
#
# The program finds its help pages in ../share/tallyvane/help beside itself;
# the language tables are compiled into it.

set(TALLYVANE_MAINTAINER "The Tallyvane developers <${TALLYVANE_MAIL}>")
string(TIMESTAMP TALLYVANE_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP TALLYVANE_COPYRIGHT_YEAR "%Y" UTC)
string(TIMESTAMP TALLYVANE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)

# The AppStream component id: the web site's host name reversed, so that it
# is unique to whoever publishes the program (https://www.example.com gives
# com.example.tallyvane).
string(REGEX REPLACE "^[a-zA-Z]+://(www\\.)?([^/:]+).*$" "\\2" website_host "${TALLYVANE_WEBSITE}")
string(REPLACE "." ";" website_labels "${website_host}")
list(REVERSE website_labels)
list(JOIN website_labels "." website_reversed)
string(TOLOWER "${website_reversed}.tallyvane" appstream_id_default)
set(TALLYVANE_APPSTREAM_ID "${appstream_id_default}" CACHE STRING "AppStream component id")

set(packaging_out "${CMAKE_BINARY_DIR}/packaging")
configure_file(resources/desktop/tallyvane.metainfo.xml.in
  "${packaging_out}/${TALLYVANE_APPSTREAM_ID}.metainfo.xml" @ONLY)
configure_file(packaging/debian/copyright.in "${packaging_out}/copyright" @ONLY)
configure_file(packaging/debian/changelog.in "${packaging_out}/changelog" @ONLY)

# Manual pages, written in scdoc and installed compressed.
find_program(SCDOC_PROGRAM scdoc)
find_program(GZIP_PROGRAM gzip)
set(manual_pages tallyvane tallyvane-servicesim)
set(compressed_files "")
foreach(page ${manual_pages})
  set(source "${PROJECT_SOURCE_DIR}/resources/man/${page}.1.scd")
  set(page_file "${packaging_out}/${page}.1")
  if(SCDOC_PROGRAM)
    add_custom_command(OUTPUT "${page_file}"
      COMMAND sh -c "\"$0\" < \"$1\" > \"$2\"" "${SCDOC_PROGRAM}" "${source}" "${page_file}"
      DEPENDS "${source}" VERBATIM)
    list(APPEND compressed_files "${page_file}")
  else()
    message(STATUS "scdoc not found: the manual pages are not built (scripts/install-deps.sh installs it)")
  endif()
endforeach()
list(APPEND compressed_files "${packaging_out}/changelog")

set(compressed_outputs "")
foreach(file ${compressed_files})
  # -n leaves out the name and time, so the same input gives the same file.
  add_custom_command(OUTPUT "${file}.gz"
    COMMAND sh -c "\"$0\" -9nc \"$1\" > \"$2\"" "${GZIP_PROGRAM}" "${file}" "${file}.gz"
    DEPENDS "${file}" VERBATIM)
  list(APPEND compressed_outputs "${file}.gz")
endforeach()
add_custom_target(tallyvane_packaging_files ALL DEPENDS ${compressed_outputs})

# The imitation of the data services, for trying the program without keys.
install(PROGRAMS "$<TARGET_FILE:servicesim>" DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME tallyvane-servicesim)
# Stripped like the installed targets are (cpack and install --strip ask for it).
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\"
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tallyvane-servicesim\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")
foreach(page ${manual_pages})
  if(SCDOC_PROGRAM)
    install(FILES "${packaging_out}/${page}.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()
install(FILES "${packaging_out}/${TALLYVANE_APPSTREAM_ID}.metainfo.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES resources/completion/tallyvane.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tallyvane)
install(FILES "${packaging_out}/copyright" "${packaging_out}/changelog.gz"
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tallyvane)

# The Debian package: tallyvane_<version>_<arch>.deb, its library
# dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tallyvane)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${TALLYVANE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "download end-of-day stock quotes for technical-analysis programs")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_NAME tallyvane)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TALLYVANE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TALLYVANE_WEBSITE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window needs a Qt platform plugin, which no library links to.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# CPack puts the summary above this as the package's one-line synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Tallyvane downloads end-of-day stock quotes from the data service you
choose (Tiingo, Alpha Vantage, Market Data, Market Stack or EODHD) with
your own API key, and writes them as files that technical-analysis and
spreadsheet programs import.
.
It has a main window with a list editor, a run report with charts and a
schedule window, and an unattended command line for timers. The package
also holds tallyvane-servicesim, a local imitation of the five services
for trying the program without keys.")
include(CPack)
