# How each of our plug-ins is made: the framework's VST3 plug-in target with the
# maker's identity, the code both plug-ins share, the console link, the JUCE
# settings of the project and the VST3 client that does not allocate per block.
# Every plug-in target goes through here.
function(zarvek_add_plugin target)
    cmake_parse_arguments(ARG "" "PRODUCT_NAME;PLUGIN_NAME;PLUGIN_CODE" "" ${ARGN})

    juce_add_plugin(${target}
        PRODUCT_NAME "${ARG_PRODUCT_NAME}"
        PLUGIN_NAME "${ARG_PLUGIN_NAME}"
        COMPANY_NAME "VizediVavaz"
        VERSION 1.0.0
        PLUGIN_MANUFACTURER_CODE Zrvk
        PLUGIN_CODE ${ARG_PLUGIN_CODE}
        FORMATS VST3
        VST3_CATEGORIES Fx
        IS_SYNTH FALSE
        NEEDS_MIDI_INPUT FALSE
        NEEDS_MIDI_OUTPUT FALSE
        IS_MIDI_EFFECT FALSE
        EDITOR_WANTS_KEYBOARD_FOCUS TRUE
        COPY_PLUGIN_AFTER_BUILD TRUE
        VST3_COPY_DIR "${CMAKE_BINARY_DIR}/vst3")

    zarvek_add_plugin_shared_code(${target})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    zarvek_use_juce_defaults(${target})

    target_link_libraries(${target}
        PRIVATE
            zarvek_console
        PUBLIC
            zarvek_platform)

    zarvek_use_patched_vst3_client(${target})
    zarvek_use_lto(${target})
    zarvek_use_lto(${target}_VST3)

    # The Windows library links the C and C++ run-time and the picture readers in: the
    # link's map names every library it takes members from, which the legal notices must
    # name too (tools/legal/generate_notices.py --check-link-map).
    if(WIN32)
        set(map_folder "${CMAKE_BINARY_DIR}/link-maps")
        file(MAKE_DIRECTORY "${map_folder}")
        target_link_options(${target}_VST3 PRIVATE "-Wl,-Map=${map_folder}/${target}_VST3.map")
    endif()
endfunction()

# Tests, tools and benchmarks of code compiled into a plug-in link its
# shared-code target, so that nothing of it is compiled once more; they take its
# include folders and definitions.
function(zarvek_use_plugin_code name plugin)
    target_link_libraries(${name} PRIVATE ${plugin})
    target_include_directories(${name} PRIVATE $<TARGET_PROPERTY:${plugin},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} PRIVATE $<TARGET_PROPERTY:${plugin},COMPILE_DEFINITIONS>)
    target_compile_options(${name} PRIVATE $<TARGET_PROPERTY:${plugin},COMPILE_OPTIONS>)
endfunction()
