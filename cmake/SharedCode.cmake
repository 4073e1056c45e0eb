# Every source folder of the product; the plug-in's shared-code library compiles them once
# together with the JUCE modules, and the deliverables, tests and benchmarks link that library.
set(ORVALENT_SOURCE_FOLDERS
    platform core dsp standalone
    ui/foundation ui/widgets ui/editor ui/views ui/graphs ui/panels ui/backgrounds
    presets services)

set(ORVALENT_SOURCES "")
foreach(folder IN LISTS ORVALENT_SOURCE_FOLDERS)
    file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS
        "${CMAKE_SOURCE_DIR}/${folder}/*.cpp"
        "${CMAKE_SOURCE_DIR}/${folder}/*.h")
    list(APPEND ORVALENT_SOURCES ${folder_sources})
endforeach()
