# One CTest test per GoogleTest suite of a test program: "<program>.<suite>" runs the program once with
# --gtest_filter=<suite>.*, so a suite's cases share one process start (a large share of a short case's time, the
# most of it under the sanitizers) while every case still runs and reports on its own in the output.
#
# orvalent_add_gtest_suites(<target> LABELS <label>... [ENVIRONMENT <var=value>...] [EXCLUDE_FILE <file>...])
# Each EXCLUDE_FILE lists CMake regular expressions, one a line ('#' starts a comment); a case "<suite>.<case>" that
# matches one is left out of this build's runs. The suites are listed when CTest starts, from the program built
# then, and listed again only when the program changes.
function(orvalent_add_gtest_suites target)
    cmake_parse_arguments(arg "" "TIMEOUT" "LABELS;ENVIRONMENT;EXCLUDE_FILE;RESOURCE_LOCKS" ${ARGN})
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 1200)
    endif()
    set(excludes "")
    foreach(exclude_file IN LISTS arg_EXCLUDE_FILE)
        file(STRINGS "${exclude_file}" lines)
        foreach(line IN LISTS lines)
            if(line AND NOT line MATCHES "^#")
                list(APPEND excludes "${line}")
            endif()
        endforeach()
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${exclude_file}")
    endforeach()

    # The list is kept per program and per settings, so a changed exclusion lists the suites again.
    string(MD5 settings "${excludes}|${arg_LABELS}|${arg_ENVIRONMENT}|${arg_TIMEOUT}|${arg_RESOURCE_LOCKS}")
    set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_${settings}.cmake")
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
    set(environment "${arg_ENVIRONMENT}")
    file(GENERATE OUTPUT "${include_file}" CONTENT
"set(program [==[$<TARGET_FILE:${target}>]==])
set(prefix [==[${target}.]==])
set(list_file [==[${list_file}]==])
set(labels [==[${arg_LABELS}]==])
set(environment [==[${environment}]==])
set(excludes [==[${excludes}]==])
set(resource_locks [==[${arg_RESOURCE_LOCKS}]==])
set(timeout ${arg_TIMEOUT})
include([==[${CMAKE_SOURCE_DIR}/cmake/GTestSuitesList.cmake]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
