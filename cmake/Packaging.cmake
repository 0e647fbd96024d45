# What ships with the program besides its own files, and the packages:
#   Linux:   the copyright and changelog under share/doc/varnelik; a .deb (cpack -G DEB).
#   Windows: Qt's runtime and Qt WebEngine's process, resources and locales,
#            the MSVC runtime and the licence notices, all in the install
#            folder with the program; a ZIP of that folder (cpack -G ZIP).
# docs/packaging.md gives the steps.

set(CPACK_PACKAGE_NAME ${VARNELIK_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${VARNELIK_DEVELOPER_NAME}")
set(CPACK_PACKAGE_CONTACT "${VARNELIK_DEVELOPER_NAME} <developers@varnelik.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "${VARNELIK_HOMEPAGE_URL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader for an eleven-chapter programming tutorial")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Varnelik is a small desktop reader for a Russian-language programming\n"
    "tutorial of eleven chapters. Its contents tab lists the chapters, and\n"
    "choosing one opens its page from the book's web site in the content tab.")
# Packages carry no debugging information.
set(CPACK_STRIP_FILES ON)

if(WIN32)
    # Qt's DLLs, its plugins, qt.conf, and for Qt WebEngine QtWebEngineProcess.exe,
    # resources\ and translations\qtwebengine_locales, laid out by Qt's deployment
    # tool (windeployqt) through Qt's CMake deployment API. The module is given
    # to it too, so that what the module links (Qt WebEngine and its
    # dependencies) is deployed beside the program, where Windows looks.
    set(_varnelik_deploy_script ${PROJECT_BINARY_DIR}/deploy_Varnelik.cmake)
    file(GENERATE OUTPUT ${_varnelik_deploy_script} CONTENT "
include(\"${QT_DEPLOY_SUPPORT}\")
qt_deploy_runtime_dependencies(
    EXECUTABLE \"\${QT_DEPLOY_BIN_DIR}/$<TARGET_FILE_NAME:Varnelik>\"
    ADDITIONAL_MODULES \"${VARNELIK_MODULE_INSTALL_DIR}/$<TARGET_FILE_NAME:varnelik_webengine>\"
    GENERATE_QT_CONF
)
")
    install(SCRIPT ${_varnelik_deploy_script})

    # The MSVC runtime (vcruntime140.dll, msvcp140.dll, ...), installed
    # beside the program as Microsoft allows for application-local use, so a
    # clean machine needs no separate redistributable.
    # (The Universal C runtime is part of Windows 10 and later, which Qt 6
    # needs anyway.)
    set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION ${CMAKE_INSTALL_BINDIR})
    include(InstallRequiredSystemLibraries)

    # The notices the licences of Qt (LGPLv3) and of Qt WebEngine's Chromium
    # ask to ship with the binaries: our own summary, and the licence texts
    # from the Qt installation.
    set(VARNELIK_THIRD_PARTY_NOTICES_DIR "${QT6_INSTALL_PREFIX}/../../Licenses"
        CACHE PATH "Folder of Qt's licence texts and Qt WebEngine's third-party notices, shipped in licenses\\")
    install(FILES ${VARNELIK_RESOURCES_DIR}/windows/NOTICES.txt DESTINATION .)
    install(CODE "
        if(NOT IS_DIRECTORY \"${VARNELIK_THIRD_PARTY_NOTICES_DIR}\")
            message(FATAL_ERROR \"VARNELIK_THIRD_PARTY_NOTICES_DIR is '${VARNELIK_THIRD_PARTY_NOTICES_DIR}', \"
                \"which is not a folder: the package must carry Qt's licence texts (docs/packaging.md)\")
        endif()
    ")
    install(DIRECTORY ${VARNELIK_THIRD_PARTY_NOTICES_DIR}/ DESTINATION licenses)

    set(CPACK_GENERATOR ZIP)
    # The ZIP holds one folder, varnelik-1.0.0.0-win64, laid out as installed.
    set(CPACK_PACKAGE_FILE_NAME ${VARNELIK_PACKAGE_NAME}-${PROJECT_VERSION}-win64)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
    include(CPack)
elseif(UNIX AND NOT APPLE)
    # Debian wants a copyright file and a changelog in the package's doc folder.
    set(_varnelik_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${VARNELIK_PACKAGE_NAME})
    set(_varnelik_changelog ${PROJECT_BINARY_DIR}/generated/changelog)
    configure_file(${VARNELIK_RESOURCES_DIR}/debian/changelog.in ${_varnelik_changelog} @ONLY)
    # gzip -9n: the best compression, and no name or time stamp in the file.
    execute_process(COMMAND gzip -9nf ${_varnelik_changelog} RESULT_VARIABLE _varnelik_gzip)
    if(_varnelik_gzip)
        message(FATAL_ERROR "gzip could not compress ${_varnelik_changelog}")
    endif()
    install(FILES ${VARNELIK_RESOURCES_DIR}/debian/copyright ${_varnelik_changelog}.gz
        DESTINATION ${_varnelik_doc_dir})

    # The Debian package: cpack -G DEB in the build directory.
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
    set(CPACK_DEBIAN_PACKAGE_SECTION education)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # The libraries the program and its web engine module link, found by dpkg-shlibdeps.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # Qt's own texts (dialogs, the page menu) in Russian; the reader falls back
    # to English ones without them. Qt's Wayland platform plugin: without it
    # the reader runs through Xwayland in a Wayland session (Debian's GNOME),
    # and Qt says so at every start.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")
    include(CPack)
endif()
