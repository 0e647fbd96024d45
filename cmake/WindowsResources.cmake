# varnelik_windows_resources(<target> <rc file>)
# Makes <target> a windowed Windows program (no console) carrying the version
# block, icon and manifest of the generated resource script <rc file>.
# Used by cmake/Identity.cmake and by the Windows layout check (tests/windows).
function(varnelik_windows_resources target rc_file)
    set(resources_dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../resources)
    set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
    target_sources(${target} PRIVATE ${rc_file})
    if(MSVC)
        # The MSVC linker merges a listed .manifest with its own and embeds the result.
        target_sources(${target} PRIVATE ${resources_dir}/Varnelik.manifest)
    else()
        # MinGW's linker does not: the resource script embeds it instead.
        set_property(SOURCE ${rc_file} APPEND PROPERTY
            COMPILE_DEFINITIONS VARNELIK_EMBED_MANIFEST)
    endif()
    set_property(SOURCE ${rc_file} APPEND PROPERTY
        OBJECT_DEPENDS ${resources_dir}/Varnelik.ico ${resources_dir}/Varnelik.manifest)
endfunction()
