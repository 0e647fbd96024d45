# The program's identity as the operating system sees it: the Windows
# version block, manifest and icon; on Linux the desktop entry, AppStream
# metainfo and theme icons; and the Debian package. Everything here takes its
# version from project(VERSION) and its name from the one identifier below,
# used as the ProgramID, the desktop entry's name, the AppStream id and the
# application's desktop file name alike.

set(VARNELIK_APP_ID "org.varnelik.Varnelik")
set(VARNELIK_PRODUCT_NAME "Varnelik")
# Date of the release named by project(VERSION), for the AppStream metainfo.
set(VARNELIK_RELEASE_DATE "2026-12-18")

set(VARNELIK_RESOURCES_DIR ${PROJECT_SOURCE_DIR}/resources)
set(VARNELIK_ICO_FILE ${VARNELIK_RESOURCES_DIR}/Varnelik.ico)
set(VARNELIK_MANIFEST_FILE ${VARNELIK_RESOURCES_DIR}/Varnelik.manifest)
set(VARNELIK_ICON_SVG ${VARNELIK_RESOURCES_DIR}/${VARNELIK_APP_ID}.svg)
# The raster sizes resources/regenerate-icons.sh makes for the icon theme.
set(VARNELIK_ICON_SIZES 16 24 32 48 64 128 256)

# The resource script wants the version as four numbers separated by commas.
set(_varnelik_version_parts)
foreach(part MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
        list(APPEND _varnelik_version_parts 0)
    else()
        list(APPEND _varnelik_version_parts ${PROJECT_VERSION_${part}})
    endif()
endforeach()
list(JOIN _varnelik_version_parts "," VARNELIK_VERSION_COMMAS)

# Generated on every platform, so that it can be compiled and checked on any.
set(VARNELIK_RC_FILE ${PROJECT_BINARY_DIR}/generated/Varnelik.rc)
configure_file(${VARNELIK_RESOURCES_DIR}/Varnelik.rc.in ${VARNELIK_RC_FILE} @ONLY)
set(VARNELIK_METAINFO_FILE ${PROJECT_BINARY_DIR}/generated/${VARNELIK_APP_ID}.metainfo.xml)
configure_file(${VARNELIK_RESOURCES_DIR}/${VARNELIK_APP_ID}.metainfo.xml.in
    ${VARNELIK_METAINFO_FILE} @ONLY)
set(VARNELIK_DESKTOP_FILE ${VARNELIK_RESOURCES_DIR}/${VARNELIK_APP_ID}.desktop)

# The window icon, compiled into the program itself.
target_sources(Varnelik PRIVATE ${VARNELIK_RESOURCES_DIR}/varnelik.qrc)
target_compile_definitions(Varnelik PRIVATE VARNELIK_APP_ID="${VARNELIK_APP_ID}")

if(WIN32)
    # A windowed program (no console) carrying its version block, icon and manifest.
    set_target_properties(Varnelik PROPERTIES WIN32_EXECUTABLE ON)
    target_sources(Varnelik PRIVATE ${VARNELIK_RC_FILE})
    if(MSVC)
        # The MSVC linker merges a listed .manifest with its own and embeds the result.
        target_sources(Varnelik PRIVATE ${VARNELIK_MANIFEST_FILE})
    else()
        # MinGW's linker does not: the resource script embeds it instead.
        set_property(SOURCE ${VARNELIK_RC_FILE} APPEND PROPERTY
            COMPILE_DEFINITIONS VARNELIK_EMBED_MANIFEST)
    endif()
    set_property(SOURCE ${VARNELIK_RC_FILE} APPEND PROPERTY
        OBJECT_DEPENDS ${VARNELIK_ICO_FILE} ${VARNELIK_MANIFEST_FILE})
elseif(UNIX AND NOT APPLE)
    # The desktop menu entry, the software centre's metadata, the theme icons.
    install(FILES ${VARNELIK_DESKTOP_FILE}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${VARNELIK_METAINFO_FILE}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    foreach(size IN LISTS VARNELIK_ICON_SIZES)
        install(FILES ${VARNELIK_RESOURCES_DIR}/icons/${size}x${size}/${VARNELIK_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    install(FILES ${VARNELIK_ICON_SVG}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

    # The Debian package: cpack -G DEB in the build directory.
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGE_NAME varnelik)
    set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
    set(CPACK_PACKAGE_VENDOR "The Varnelik developers")
    set(CPACK_PACKAGE_CONTACT "The Varnelik developers <developers@varnelik.org>")
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader for an eleven-chapter programming tutorial")
    string(CONCAT CPACK_PACKAGE_DESCRIPTION
        "Varnelik is a small desktop reader for a Russian-language programming\n"
        "tutorial of eleven chapters. Its contents tab lists the chapters, and\n"
        "choosing one opens its page from the book's web site in the content tab.")
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
    set(CPACK_DEBIAN_PACKAGE_SECTION education)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # The libraries the program and its web engine module link, found by dpkg-shlibdeps.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    include(CPack)
endif()
