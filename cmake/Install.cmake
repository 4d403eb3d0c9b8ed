# `cmake --install build --prefix P`: the programs in P/bin and what they read in
# P/share/nightmark, where an installed client finds it beside its bin/ folder:
#   resources/   the built-in scenes, prefabs and scripts
#   generated/   the built-in atlases, sounds and pictures artgen made
#   content/     the sample content, as a content root (content/AOS/1/...)
#   FONTS.txt    which font the game draws with and where it looks for it
# `cmake --build build --target package` makes the server's .deb (nightmark-server and the
# sample content).
include(GNUInstallDirs)
set(NM_INSTALL_SHARE "${CMAKE_INSTALL_DATADIR}/nightmark")

install(TARGETS nightmark RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT client)
install(DIRECTORY "${NM_RESOURCE_DIR}/" DESTINATION "${NM_INSTALL_SHARE}/resources" COMPONENT client)
install(DIRECTORY "${NM_GENERATED_RESOURCE_DIR}/" DESTINATION "${NM_INSTALL_SHARE}/generated" COMPONENT client
        PATTERN ".artgen-stamp" EXCLUDE)
install(FILES "${CMAKE_SOURCE_DIR}/packaging/FONTS.txt" DESTINATION "${NM_INSTALL_SHARE}" COMPONENT client)

if(TARGET nightmark-server)
  install(TARGETS nightmark-server RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT server)
endif()
if(TARGET nm_sample_content)
  install(DIRECTORY "${NM_SAMPLE_CONTENT_DIR}/" DESTINATION "${NM_INSTALL_SHARE}/content" COMPONENT content
          PATTERN ".content-stamp" EXCLUDE)
endif()
foreach(tool nightmark-pack artgen)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT tools)
  endif()
endforeach()

# The server's Debian package: the server and the content it serves, in one .deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nightmark-server)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Nightmark game server, with the sample content")
set(CPACK_PACKAGE_CONTACT "Nightmark developers <dev@nightmark.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL server content)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_PACKAGE_NAME nightmark-server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The package's library dependencies (libpq, libsqlite3, OpenSSL, zlib) as dpkg finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
