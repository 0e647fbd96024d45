# The program's identity as the operating system sees it: the Windows
# version block, manifest and icon; on Linux the desktop entry, AppStream
# metainfo and theme icons. Everything here takes its version from
# project(VERSION) and its name from the one identifier below, used as the
# ProgramID, the desktop entry's name, the AppStream id and the application's
# desktop file name alike. The program's target takes them with
# varnelik_program_identity(), where it is defined.

set(VARNELIK_APP_ID "org.varnelik.Varnelik")
set(VARNELIK_PRODUCT_NAME "Varnelik")
# The name of the package (Debian, and the Windows ZIP).
set(VARNELIK_PACKAGE_NAME "varnelik")
# Who makes it and where it lives, for the AppStream metainfo and the packages.
set(VARNELIK_DEVELOPER_ID "org.varnelik")
set(VARNELIK_DEVELOPER_NAME "The Varnelik developers")
set(VARNELIK_HOMEPAGE_URL "https://varnelik.org")
# Date of the release named by project(VERSION), for the AppStream metainfo.
set(VARNELIK_RELEASE_DATE "2026-12-18")

include(${CMAKE_CURRENT_LIST_DIR}/WindowsResources.cmake)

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

# What the tests check the generated files and the packages against: the
# values above, read from here rather than written out again in the tests.
string(REPLACE ";" ", " _varnelik_icon_sizes_json "${VARNELIK_ICON_SIZES}")
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/generated/identity.json CONTENT "{
    \"app_id\": \"${VARNELIK_APP_ID}\",
    \"product_name\": \"${VARNELIK_PRODUCT_NAME}\",
    \"version\": \"${PROJECT_VERSION}\",
    \"package_name\": \"${VARNELIK_PACKAGE_NAME}\",
    \"developer_id\": \"${VARNELIK_DEVELOPER_ID}\",
    \"homepage_url\": \"${VARNELIK_HOMEPAGE_URL}\",
    \"icon_sizes\": [${_varnelik_icon_sizes_json}],
    \"program_file_name\": \"$<TARGET_FILE_NAME:Varnelik>\",
    \"module_file_name\": \"$<TARGET_FILE_NAME:varnelik_webengine>\",
    \"install_bindir\": \"${CMAKE_INSTALL_BINDIR}\",
    \"module_install_dir\": \"${VARNELIK_MODULE_INSTALL_DIR}\"
}
")

# varnelik_program_identity(<target>)
# Gives the program <target> its window icon and application id, and on
# Windows its version block, icon and manifest.
function(varnelik_program_identity target)
    target_sources(${target} PRIVATE ${VARNELIK_RESOURCES_DIR}/varnelik.qrc)
    target_compile_definitions(${target} PRIVATE VARNELIK_APP_ID="${VARNELIK_APP_ID}")
    if(WIN32)
        varnelik_windows_resources(${target} ${VARNELIK_RC_FILE})
    endif()
endfunction()

if(UNIX AND NOT APPLE)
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
endif()
