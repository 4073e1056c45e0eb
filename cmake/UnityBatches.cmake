# Compiles a target's .cpp files in batches: one generated source includes several of them, so the framework's
# headers are parsed once per batch instead of once per file. The generated files name the sources relative to
# the repository root (which is on every target's include path), so they read the same in every clone and the
# compiler cache serves one clone's objects to another.
#
# ORVALENT_UNITY_BATCH_SIZE sets the number of files per batch; 0 or 1 compiles every file on its own.
set(ORVALENT_UNITY_BATCH_SIZE 8 CACHE STRING "Source files compiled together in one batch (0 or 1: one at a time)")

# orvalent_unity_batches(<target> <source>...): the .cpp files among the sources are compiled in batches; the
# others (headers) are added as they are. A file that must stay on its own is simply not passed here.
function(orvalent_unity_batches target)
    set(cpp_files "")
    set(other_files "")
    foreach(source IN LISTS ARGN)
        if(source MATCHES "\\.cpp$")
            list(APPEND cpp_files "${source}")
        else()
            list(APPEND other_files "${source}")
        endif()
    endforeach()
    list(SORT cpp_files)

    if(ORVALENT_UNITY_BATCH_SIZE LESS_EQUAL 1)
        target_sources(${target} PRIVATE ${cpp_files} ${other_files})
        return()
    endif()

    set(batch_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_batches")
    set(batch_index 0)
    set(in_batch 0)
    set(content "")
    set(batches "")
    list(LENGTH cpp_files remaining)
    foreach(source IN LISTS cpp_files)
        file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${source}")
        if(relative MATCHES "^\\.\\./")
            message(FATAL_ERROR "orvalent_unity_batches: ${source} is outside the repository")
        endif()
        string(APPEND content "#include \"${relative}\"\n")
        math(EXPR in_batch "${in_batch} + 1")
        math(EXPR remaining "${remaining} - 1")
        if(in_batch EQUAL ORVALENT_UNITY_BATCH_SIZE OR remaining EQUAL 0)
            set(batch_file "${batch_dir}/batch_${batch_index}.cpp")
            # Rewritten only when its list changes, so a reconfigure rebuilds nothing.
            file(CONFIGURE OUTPUT "${batch_file}" CONTENT "${content}" @ONLY)
            list(APPEND batches "${batch_file}")
            math(EXPR batch_index "${batch_index} + 1")
            set(in_batch 0)
            set(content "")
        endif()
    endforeach()

    # The original files stay in the target for editors and IDEs, but only the batches are compiled.
    set_source_files_properties(${cpp_files} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${batches} ${cpp_files} ${other_files})
endfunction()
