# The root address of the book site: plain http, a host, an optional port,
# no path and no trailing slash. Every chapter address is this root followed
# by the chapter's page path, so a bad value is refused here, at configure
# time, rather than showing up as eleven broken pages.
# The default is a placeholder host, for builds that never reach the real site.
set(_varnelik_placeholder_root "http://varnelik.example.org")
set(VARNELIK_BOOK_SITE_ROOT "${_varnelik_placeholder_root}"
    CACHE STRING "Root address of the book site (http://host[:port], no trailing slash)")

set(_varnelik_host_label "[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?")
set(_varnelik_root_pattern
    "^http://${_varnelik_host_label}(\\.${_varnelik_host_label})*(:[0-9]+)?$")
if(NOT VARNELIK_BOOK_SITE_ROOT MATCHES "${_varnelik_root_pattern}")
    message(FATAL_ERROR
        "VARNELIK_BOOK_SITE_ROOT is \"${VARNELIK_BOOK_SITE_ROOT}\", which is not a book site root.\n"
        "It must be plain http, a host name and at most a port, with no path and no trailing slash, "
        "for example http://book.example.org or http://127.0.0.1:8000")
endif()
if(VARNELIK_BOOK_SITE_ROOT MATCHES ":([0-9]+)$")
    if(CMAKE_MATCH_1 LESS 1 OR CMAKE_MATCH_1 GREATER 65535)
        message(FATAL_ERROR "VARNELIK_BOOK_SITE_ROOT has port ${CMAKE_MATCH_1}, outside 1..65535")
    endif()
endif()

# Said at every configure, so that a package is not built for the wrong site
# unnoticed.
message(STATUS "Book site root: ${VARNELIK_BOOK_SITE_ROOT}")
if(VARNELIK_BOOK_SITE_ROOT STREQUAL _varnelik_placeholder_root)
    message(WARNING
        "VARNELIK_BOOK_SITE_ROOT is the placeholder ${_varnelik_placeholder_root}: a reader built so "
        "opens no chapter of the book. A package for readers sets the real site, for example\n"
        "  cmake --preset release -DVARNELIK_BOOK_SITE_ROOT=http://book.example.net")
endif()
