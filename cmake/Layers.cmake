# The product's code in one static library per layer, and the framework's modules in one static library per
# module, each compiled once:
#
#   OrvalentPlatform    platform/                                      juce_core, juce_events, juce_gui_extra
#   OrvalentDsp         dsp/                                           juce_audio_basics, juce_dsp
#   OrvalentCore        core/, presets/, services/ (not their ui/)     juce_audio_processors, juce_data_structures
#   OrvalentInterface   ui/ and the ui/ folders of presets, services   the GUI modules, the embedded resources,
#                       and standalone                                 juce_audio_utils (the device settings)
#   OrvalentStandalone  standalone/ (not its ui/)                      juce_audio_devices, juce_audio_utils
#
# Each layer links only the layers below it, so a call that goes the wrong way does not link in the test
# programs of the lower layer. The plug-in's shared-code target (plugin/) links the top layer and holds the
# entry point; the deliverables, tests and benchmarks link the layers they need.
#
# Every unit, the framework's and ours, compiles with one set of definitions, include paths and options: the
# plug-in target's (OrvalentBuildSettings), so no class looks different in two units.

set(ORVALENT_FRAMEWORK_MODULES
    juce_core juce_events juce_data_structures
    juce_audio_basics juce_audio_formats juce_dsp
    juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_processors juce_audio_devices juce_audio_utils)

# The settings every product unit compiles with. Layers take them privately; test programs and benchmarks
# link them directly (a public link would make the plug-in target's definitions depend on themselves).
add_library(OrvalentBuildSettings INTERFACE)
target_compile_definitions(OrvalentBuildSettings INTERFACE $<TARGET_PROPERTY:OrvalentCrossfeed2,COMPILE_DEFINITIONS>)
target_include_directories(OrvalentBuildSettings INTERFACE $<TARGET_PROPERTY:OrvalentCrossfeed2,INCLUDE_DIRECTORIES>)
target_compile_options(OrvalentBuildSettings INTERFACE $<TARGET_PROPERTY:OrvalentCrossfeed2,COMPILE_OPTIONS>)

# Our own sources are held to the framework's recommended warnings as errors; the framework's are not.
add_library(OrvalentStrictWarnings INTERFACE)
# GCC 12 reports a false overlap in std::string concatenation at -O3 (-Wrestrict): kept as a warning. A type in
# an unnamed namespace used by another is the normal form; the warning comes only from the batched units.
target_compile_options(OrvalentStrictWarnings INTERFACE -Werror
    $<$<CXX_COMPILER_ID:GNU>:-Wno-error=restrict -Wno-subobject-linkage>)
# ThreadSanitizer does not model standalone fences and says so for each one (-Wtsan): not an error there.
if(ORVALENT_TSAN)
    target_compile_options(OrvalentStrictWarnings INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-error=tsan>)
endif()

function(orvalent_library_properties target)
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        CXX_VISIBILITY_PRESET hidden
        C_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN TRUE)
endfunction()

# One framework module: its sources, its include paths and definitions, and what it links, with the other
# modules' libraries in place of their sources.
function(orvalent_add_framework_module module)
    get_target_property(sources juce::${module} INTERFACE_SOURCES)
    get_target_property(links juce::${module} INTERFACE_LINK_LIBRARIES)
    get_target_property(definitions juce::${module} INTERFACE_COMPILE_DEFINITIONS)
    get_target_property(includes juce::${module} INTERFACE_INCLUDE_DIRECTORIES)
    set(target OrvalentFramework_${module})
    add_library(${target} STATIC ${sources})
    orvalent_library_properties(${target})
    target_compile_definitions(${target} PUBLIC ${definitions})
    target_include_directories(${target} PUBLIC ${includes})
    foreach(link IN LISTS links)
        string(REGEX REPLACE "^juce::" "" bare "${link}")
        if(bare IN_LIST ORVALENT_FRAMEWORK_MODULES)
            target_link_libraries(${target} PUBLIC OrvalentFramework_${bare})
        else()
            target_link_libraries(${target} PUBLIC ${link})
        endif()
    endforeach()
    target_link_libraries(${target} PRIVATE OrvalentBuildSettings)
endfunction()

foreach(module IN LISTS ORVALENT_FRAMEWORK_MODULES)
    orvalent_add_framework_module(${module})
endforeach()
# On Linux the framework's application entry (juce_events) starts the web view's child process, whose code
# lives in juce_gui_extra. The image codecs and the web view's libraries are what JUCE links to its targets.
target_link_libraries(OrvalentFramework_juce_events PUBLIC OrvalentFramework_juce_gui_extra)
target_link_libraries(OrvalentFramework_juce_graphics PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
target_link_libraries(OrvalentFramework_juce_gui_extra PUBLIC juce::pkgconfig_JUCE_BROWSER_LINUX_DEPS)

if(ORVALENT_SANITIZE)
    # JUCE 7.0.5's GIF reader, which decodes the framework's built-in hand cursor, reads its LZW buffer at
    # index -2 before refilling it (the bytes are never used). The framework's graphics module is built without
    # the bounds check; the product's own code keeps it.
    set_source_files_properties("${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp"
        PROPERTIES COMPILE_OPTIONS "-fno-sanitize=bounds")
endif()

# orvalent_add_layer(<target> FOLDERS <folder>... [EXCLUDE <folder>...] LINK <target>...)
function(orvalent_add_layer target)
    cmake_parse_arguments(LAYER "" "" "FOLDERS;EXCLUDE;LINK" ${ARGN})
    set(sources "")
    foreach(folder IN LISTS LAYER_FOLDERS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            "${CMAKE_SOURCE_DIR}/${folder}/*.cpp" "${CMAKE_SOURCE_DIR}/${folder}/*.h")
        foreach(excluded IN LISTS LAYER_EXCLUDE)
            list(FILTER found EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${excluded}/")
        endforeach()
        list(APPEND sources ${found})
    endforeach()
    add_library(${target} STATIC)
    orvalent_unity_batches(${target} ${sources})
    orvalent_library_properties(${target})
    target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${LAYER_LINK} PRIVATE OrvalentBuildSettings OrvalentStrictWarnings)
endfunction()

# Every web request goes through libcurl directly (platform/HttpTransport); JUCE's own curl stream stays off.
find_package(CURL REQUIRED)
# The desktop output volume reads and sets the ALSA mixer (platform/OutputVolume).
find_package(ALSA REQUIRED)
# The embedded pictures are decoded by Debian's libspng (package libspng-dev; ui/backgrounds).
find_package(PkgConfig REQUIRED)
pkg_check_modules(SPNG REQUIRED IMPORTED_TARGET GLOBAL spng)
# The analysis views' transforms are Debian's KISS FFT (package libkissfft-dev; dsp/MagnitudeFft).
pkg_check_modules(KISSFFT REQUIRED IMPORTED_TARGET GLOBAL kissfft-float)
# Whether a host has hidden a plug-in window is asked on an XCB connection of the platform layer's own, whose
# errors come back to the caller (platform/NativeWindowState).
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET GLOBAL xcb)

orvalent_add_layer(OrvalentPlatform FOLDERS platform
    LINK OrvalentFramework_juce_core OrvalentFramework_juce_events OrvalentFramework_juce_gui_extra CURL::libcurl
        ALSA::ALSA PkgConfig::XCB)
orvalent_add_layer(OrvalentDsp FOLDERS dsp
    LINK OrvalentPlatform OrvalentFramework_juce_audio_basics OrvalentFramework_juce_dsp PkgConfig::KISSFFT)
orvalent_add_layer(OrvalentCore FOLDERS core presets services EXCLUDE presets/ui services/ui
    LINK OrvalentDsp OrvalentFramework_juce_audio_processors OrvalentFramework_juce_data_structures)
orvalent_add_layer(OrvalentInterface FOLDERS ui presets/ui services/ui standalone/ui
    LINK OrvalentCore OrvalentFramework_juce_gui_basics OrvalentFramework_juce_gui_extra OrvalentBinaryData
        OrvalentFramework_juce_audio_utils PkgConfig::SPNG)
orvalent_add_layer(OrvalentStandalone FOLDERS standalone EXCLUDE standalone/ui
    LINK OrvalentInterface OrvalentFramework_juce_audio_devices OrvalentFramework_juce_audio_utils)
