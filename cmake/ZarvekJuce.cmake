# JUCE's modules, compiled once per build folder into one static library that both
# plug-ins, the host tool, the other tools and the tests link, all with the one JUCE
# configuration of ZARVEK_JUCE_DEFINITIONS. Only the plug-in client, which reads each
# plug-in's identity (JucePluginDefines.h, the JucePlugin_ definitions), is compiled per
# plug-in, in its plug-in's targets.
if(WIN32)
    zarvek_use_patched_win32_windowing()
endif()
add_library(zarvek_juce STATIC)
target_link_libraries(zarvek_juce PRIVATE juce::juce_audio_utils juce::juce_dsp)
# Debian's JUCE takes PNG and JPEG from the system rather than from its own copies.
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    target_link_libraries(zarvek_juce PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()
target_compile_definitions(zarvek_juce PUBLIC ${ZARVEK_JUCE_DEFINITIONS})
target_link_libraries(zarvek_juce PUBLIC juce::juce_recommended_config_flags)
# GCC 12 misreads JUCE's ListenerList iterators as dangling pointers, in every file that
# includes JUCE's headers.
target_compile_options(zarvek_juce PUBLIC -Wno-dangling-pointer)
zarvek_leave_juce_unsanitized(zarvek_juce)
zarvek_use_lto(zarvek_juce)
# Inside a plug-in, JUCE's symbols stay private to its shared object, as JUCE builds them
# for its own plug-in targets: a plug-in exports only the VST3 entry points.
set_target_properties(zarvek_juce PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

# What the modules ask of the code that uses them: their folders and definitions. The
# modules themselves are linked privately, so that no user compiles their sources again.
foreach(module juce::juce_audio_utils juce::juce_dsp)
    target_include_directories(zarvek_juce INTERFACE $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(zarvek_juce INTERFACE $<TARGET_PROPERTY:${module},INTERFACE_COMPILE_DEFINITIONS>)
endforeach()
