# Build settings shared by every target of the project.

option(ZARVEK_LTO "Link-time optimisation for the plug-ins (parallel LTO); tests and tools link without it" OFF)
set(ZARVEK_SANITIZE "" CACHE STRING "Sanitizer for the whole build: empty, address (with undefined behaviour), undefined or thread")
set_property(CACHE ZARVEK_SANITIZE PROPERTY STRINGS "" address undefined thread)

find_program(ZARVEK_CCACHE ccache)
if(ZARVEK_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${ZARVEK_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${ZARVEK_CCACHE}")
endif()

# Our own code is held to warnings; JUCE's sources, compiled inside the plug-in
# targets, are not.
set(ZARVEK_WARNING_OPTIONS -Wall -Wextra -Wno-unused-parameter)
add_library(zarvek_warnings INTERFACE)
target_compile_options(zarvek_warnings INTERFACE ${ZARVEK_WARNING_OPTIONS})

# Adds our sources to a target that also compiles JUCE, with warnings on ours only.
function(zarvek_add_own_sources target)
    target_sources(${target} PRIVATE ${ARGN})
    set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "${ZARVEK_WARNING_OPTIONS}")
endfunction()

# A sanitizer build: every target, the plug-ins included. "address" brings the
# undefined-behaviour checks along; any finding ends the program, so a test fails.
if(ZARVEK_SANITIZE STREQUAL "address")
    set(ZARVEK_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(ZARVEK_SANITIZE)
    set(ZARVEK_SANITIZER_FLAGS -fsanitize=${ZARVEK_SANITIZE} -fno-sanitize-recover=all)
endif()
if(ZARVEK_SANITIZER_FLAGS)
    add_compile_options(${ZARVEK_SANITIZER_FLAGS} -fno-omit-frame-pointer)
    add_link_options(${ZARVEK_SANITIZER_FLAGS})
endif()

# In a sanitizer build JUCE's own module sources, compiled into a target, are left
# uninstrumented: our code is what the run checks (its allocations, JUCE's included,
# still go through the sanitizer's allocator), and instrumenting JUCE's large unity
# files would more than double the build.
function(zarvek_leave_juce_unsanitized target)
    if(NOT ZARVEK_SANITIZER_FLAGS)
        return()
    endif()
    get_target_property(modules juce::juce_core INTERFACE_JUCE_MODULE_PATH)
    file(GLOB juce_sources "${modules}/*/juce_*.cpp" "${CMAKE_BINARY_DIR}/juce-vst3-client/*/juce_*.cpp")
    set_source_files_properties(${juce_sources} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "-fno-sanitize=all")
endfunction()

# The JUCE configuration of the one JUCE library (cmake/ZarvekJuce.cmake) and so of
# every target that links it: Debian strips the bundled codecs, and the product needs no
# web view, no curl and no splash screen. Modal loops are allowed because the host tool
# runs its message loop for set times (MessageManager::runDispatchLoopUntil); this only
# adds JUCE's synchronous functions, which neither plug-in calls.
set(ZARVEK_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    JUCE_MODAL_LOOPS_PERMITTED=1)

# A target that uses JUCE links the one JUCE library, which brings its settings along.
function(zarvek_use_juce_defaults target)
    zarvek_leave_juce_unsanitized(${target})
    target_link_libraries(${target} PUBLIC zarvek_juce)
endfunction()

# Link-time optimisation for what ends up inside a plug-in: its objects carry both the
# compiler's intermediate code, which the plug-in's own link optimises as a whole, and
# ordinary machine code, which tests and tools link without optimising again. GCC
# optimises such objects again at any link that does not say otherwise, so every other
# link says so (-fno-lto anywhere in a link turns the optimisation off).
if(ZARVEK_LTO)
    add_link_options($<$<NOT:$<BOOL:$<TARGET_PROPERTY:ZARVEK_LTO_LINK>>>:-fno-lto>)
endif()

function(zarvek_use_lto target)
    if(NOT ZARVEK_LTO)
        return()
    endif()
    target_compile_options(${target} PRIVATE -flto=auto -ffat-lto-objects)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "STATIC_LIBRARY")
        set_target_properties(${target} PROPERTIES ZARVEK_LTO_LINK ON)
        target_link_options(${target} PRIVATE -flto=auto)
    endif()
endfunction()

# A library of our JUCE-using code that both plug-ins link, compiled once for both.
# Inside a plug-in its symbols stay private to the plug-in's shared object, and it
# takes part in the plug-in's link-time optimisation.
function(zarvek_add_plugin_library target)
    add_library(${target} STATIC ${ARGN})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE zarvek_warnings)
    zarvek_use_juce_defaults(${target})
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    zarvek_use_lto(${target})
endfunction()

# A copy of one of Debian's JUCE modules in the build folder, with the patches in
# cmake/patches/PATCHES/ applied in the order of their names (each says at its top what it
# changes, why, and which test shows it); the copy's folder goes into out_var. ALONGSIDE
# names a file of another module (relative to the modules' folder) to copy into the copy's
# folder INTO before patching.
#   zarvek_patched_module_copy(MODULE PATCHES OUT_VAR [ALONGSIDE FILE INTO FOLDER])
function(zarvek_patched_module_copy module patches out_var)
    cmake_parse_arguments(ARG "" "ALONGSIDE;INTO" "" ${ARGN})
    get_target_property(modules juce::${module} INTERFACE_JUCE_MODULE_PATH)
    set(original "${modules}/${module}")
    set(copy_parent "${CMAKE_BINARY_DIR}/${patches}")
    set(copy "${copy_parent}/${module}")
    set(patch_folder "${PROJECT_SOURCE_DIR}/cmake/patches/${patches}")
    file(GLOB patch_files CONFIGURE_DEPENDS "${patch_folder}/*.patch")
    list(SORT patch_files)
    if(NOT patch_files)
        message(FATAL_ERROR "No patches in ${patch_folder}")
    endif()

    file(REMOVE_RECURSE "${copy_parent}")
    file(COPY "${original}" DESTINATION "${copy_parent}")
    if(ARG_ALONGSIDE)
        file(COPY "${modules}/${ARG_ALONGSIDE}" DESTINATION "${copy}/${ARG_INTO}")
    endif()
    find_program(ZARVEK_PATCH patch REQUIRED)
    foreach(patch_file IN LISTS patch_files)
        # No fuzz: a patch whose surroundings moved in another JUCE is to be looked at, not guessed.
        execute_process(COMMAND "${ZARVEK_PATCH}" --forward --silent --fuzz=0 --no-backup-if-mismatch -p1
                                -d "${copy}" -i "${patch_file}"
                        RESULT_VARIABLE patched)
        if(NOT patched EQUAL 0)
            message(FATAL_ERROR "${patch_file} does not apply to ${original} after the patches before it: "
                                "check it against this JUCE version")
        endif()
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch_file}")
    endforeach()
    set(${out_var} "${copy}" PARENT_SCOPE)
endfunction()

# JUCE 7.0.5's VST3 wrapper, the client both plug-ins are built on, needs changes for them:
# a bus's channel mapping by reference, a restored state's trailer size checked, the keys a
# host forwards handed to the editor, the controller keeping values as the parameters take
# them, choices as lists, a table of threads instead of a thread_local flag, and a host's
# parameter changes applied on their samples. The plug-ins' wrapper is built from a copy of
# Debian's juce_audio_plugin_client module in the build folder, with juce_VST3Common.h beside
# the wrapper, and the patches in cmake/patches/juce-vst3-client/, one per change. Every
# plug-in target calls this.
function(zarvek_use_patched_vst3_client shared_code_target)
    if(NOT TARGET zarvek_juce_vst3_client)
        get_target_property(modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
        zarvek_patched_module_copy(juce_audio_plugin_client juce-vst3-client copy
            ALONGSIDE juce_audio_processors/format_types/juce_VST3Common.h INTO VST3)

        # The same interface as JUCE's wrapper library, with the copy's sources.
        add_library(zarvek_juce_vst3_client INTERFACE)
        foreach(property INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_FEATURES)
            get_target_property(value juce_audio_plugin_client_VST3 ${property})
            set_property(TARGET zarvek_juce_vst3_client PROPERTY ${property} "${value}")
        endforeach()
        get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
        list(TRANSFORM sources REPLACE "^${modules}/juce_audio_plugin_client/" "${copy}/")
        set_property(TARGET zarvek_juce_vst3_client PROPERTY INTERFACE_SOURCES "${sources}")
    endif()

    zarvek_leave_juce_unsanitized(${shared_code_target}_VST3)
    get_target_property(libraries ${shared_code_target}_VST3 LINK_LIBRARIES)
    list(TRANSFORM libraries REPLACE "^juce::juce_audio_plugin_client_VST3$" zarvek_juce_vst3_client)
    set_property(TARGET ${shared_code_target}_VST3 PROPERTY LINK_LIBRARIES "${libraries}")
endfunction()

# JUCE 7.0.5 on Windows hands a window's repaints to it only after its display's vblank,
# and where the wait for one fails at once (Wine does not implement it; some remote
# desktops have no vblank) an editor stays as it was first painted. Windows builds compile
# juce_gui_basics from a copy in the build folder with cmake/patches/juce-win32-repaint/,
# which repaints at a display's usual rate there instead. Other systems' windowing code
# is not in the patched file.
function(zarvek_use_patched_win32_windowing)
    get_target_property(modules juce::juce_gui_basics INTERFACE_JUCE_MODULE_PATH)
    zarvek_patched_module_copy(juce_gui_basics juce-win32-repaint copy)
    get_target_property(sources juce_gui_basics INTERFACE_SOURCES)
    list(TRANSFORM sources REPLACE "^${modules}/juce_gui_basics/" "${copy}/")
    set_property(TARGET juce_gui_basics PROPERTY INTERFACE_SOURCES "${sources}")
endfunction()
