# The four programs as a desktop program ships them: each answers --version
# with the project's version, and `cmake --install BUILD --prefix P` lays out
# P/bin, the plug-in in P/lib/osmavu, the run folder's data in P/share/osmavu,
# the menu entry, its icon, the file types it opens and the manual pages.
# scripts/package makes a Debian package of the same install.
set(OSMAVU_PROGRAMAS osmavu osmavu-info trelkin osmavu-convert)
foreach(programa ${OSMAVU_PROGRAMAS})
  target_compile_definitions(${programa} PRIVATE OSMAVU_VERSION="${PROJECT_VERSION}")
endforeach()

install(TARGETS ${OSMAVU_PROGRAMAS} RUNTIME DESTINATION ${OSMAVU_INSTALL_BIN})
install(TARGETS trelkinFull LIBRARY DESTINATION ${OSMAVU_INSTALL_PLUGIN})
# What the generators of resources/ laid out in the run folder; ./data stays
# the user's.
install(DIRECTORY ${OSMAVU_RUN_DIR}/images ${OSMAVU_RUN_DIR}/fichero ${OSMAVU_RUN_DIR}/sample
  DESTINATION ${OSMAVU_INSTALL_DATOS})

set(_escritorio ${PROJECT_SOURCE_DIR}/resources/escritorio)
install(FILES ${_escritorio}/osmavu.desktop DESTINATION share/applications)
install(FILES ${_escritorio}/osmavu.xml DESTINATION share/mime/packages)
install(FILES ${OSMAVU_RUN_DIR}/images/orv.svg DESTINATION share/icons/hicolor/scalable/apps
  RENAME osmavu.svg)

# Manual pages go compressed, as the system's own do.
set(_manuales)
foreach(programa ${OSMAVU_PROGRAMAS})
  set(_pagina ${CMAKE_BINARY_DIR}/man/${programa}.1.gz)
  add_custom_command(
    OUTPUT ${_pagina}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/resources/man/${programa}.1 > ${_pagina}
    DEPENDS ${PROJECT_SOURCE_DIR}/resources/man/${programa}.1
    COMMENT "Compressing the manual page of ${programa}")
  list(APPEND _manuales ${_pagina})
endforeach()
add_custom_target(osmavu_manuales ALL DEPENDS ${_manuales})
install(FILES ${_manuales} DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME osmavu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "osmavu developers <osmavu@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for stacks of CT and X-ray images, with a line detector")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "osmavu shows Analyze and NIfTI volumes, DICOM series, raw detector files and
TIFF, JPEG, PNG and BMP pictures slice by slice, and runs the Trelkin Full
filter, which finds straight line segments in an image and writes their
lengths and angles. The command-line tools osmavu-info, trelkin and
osmavu-convert read, filter and convert the same files in batch.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded by the toolkit, not linked: the plug-ins that draw the SVG icons.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libqt6svg6)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Only the install above: no source package, no stray build outputs.
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
