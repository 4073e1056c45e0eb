# The compiler cache and the linker.
#
# One cache serves every clone of the repository on the machine: ccache rewrites the paths below the repository
# root to relative ones and leaves the working directory out of the hash, so a fresh clone (CI beside a
# developer's build) compiles nothing that the other clone has compiled with the same flags.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(ORVALENT_COMPILER_LAUNCHER
        env "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" CCACHE_NOHASHDIR=1
            "CCACHE_SLOPPINESS=include_file_mtime,include_file_ctime,time_macros"
            "${CCACHE_PROGRAM}")
    set(CMAKE_C_COMPILER_LAUNCHER ${ORVALENT_COMPILER_LAUNCHER})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${ORVALENT_COMPILER_LAUNCHER})
endif()

# mold links the large test programs in a fraction of the time the default linker takes (Debian: mold).
# Each loadable segment starts on its own page: by default mold 1.10 can put an empty thread-local block (.tbss)
# just below a writable segment that starts on a page boundary. The read-only-after-relocation range then starts
# in an unmapped page, and the loader refuses the program ("cannot apply additional memory protection after
# relocation"). Whether it happens depends on the program's size, so on the build folder's path too.
find_program(ORVALENT_MOLD mold)
if(ORVALENT_MOLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12.1)
    add_link_options(-fuse-ld=mold LINKER:-z,separate-loadable-segments)
endif()
