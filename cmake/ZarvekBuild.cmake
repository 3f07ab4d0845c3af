# Build settings shared by every target of the project.

option(ZARVEK_LTO "Link-time optimisation for the plug-ins (parallel LTO)" OFF)
option(ZARVEK_SANITIZE "Sanitizer for tests: empty, address, undefined or thread" "")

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

if(ZARVEK_SANITIZE)
    add_compile_options(-fsanitize=${ZARVEK_SANITIZE} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${ZARVEK_SANITIZE})
endif()

# The JUCE configuration every JUCE-linking target of ours uses: Debian strips the
# bundled codecs, and the product needs no web view, no curl and no splash screen.
set(ZARVEK_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

function(zarvek_use_juce_defaults target)
    target_compile_definitions(${target} PUBLIC ${ZARVEK_JUCE_DEFINITIONS})
    target_link_libraries(${target} PUBLIC juce::juce_recommended_config_flags)
    # GCC 12 misreads JUCE's ListenerList iterators as dangling pointers.
    target_compile_options(${target} PRIVATE -Wno-dangling-pointer)
    if(ZARVEK_LTO)
        target_compile_options(${target} PUBLIC -flto=auto)
        target_link_options(${target} PUBLIC -flto=auto)
    endif()
endfunction()
