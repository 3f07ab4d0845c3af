#pragma once

#include <juce_core/juce_core.h>

namespace zarvek::host
{
/** Reads the plug-in's units and program lists through its controller's own VST3
    interfaces, as a host lists programs (the framework's hosting passes them on only
    with a program-change parameter), and prints them as JSON. */
int runPrograms (const juce::String& bundle);
} // namespace zarvek::host
