# Debian's libebur128 (package libebur128-dev): the independent loudness meter that the tests and
# the benchmark measure the product's meter against. Looked up once; orvalent_use_libebur128 links
# it into a target and defines ORVALENT_HAVE_LIBEBUR128 there when it is installed.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
    pkg_check_modules(LIBEBUR128 QUIET IMPORTED_TARGET GLOBAL libebur128)
endif()

function(orvalent_use_libebur128 target)
    if(TARGET PkgConfig::LIBEBUR128)
        target_link_libraries(${target} PRIVATE PkgConfig::LIBEBUR128)
        target_compile_definitions(${target} PRIVATE ORVALENT_HAVE_LIBEBUR128=1)
    else()
        message(WARNING "libebur128 not found (package libebur128-dev): ${target} measures without it")
    endif()
endfunction()
