# The install folders. On Windows the program, its web engine module and
# everything Qt's deployment adds share one folder with Varnelik.exe at its
# top (cmake/Packaging.cmake); elsewhere the GNU layout (bin/, lib/, share/).
# Set before Qt is found: Qt's deployment takes its folders from these.
if(WIN32)
    set(CMAKE_INSTALL_BINDIR . CACHE PATH
        "User executables: on Windows the top of the install folder, with what Qt's deployment adds")
endif()
include(GNUInstallDirs)
