#pragma once

// The main of a tool that runs one of the processors linked in rather than hosted.

#include <juce_events/juce_events.h>

#include <exception>
#include <iostream>

namespace zarvek::host
{
/** JUCE up for the tool's life, the work run; a failure is printed as
    "name: what" followed by the usage, and the exit code is 1. */
template <typename Work>
int runLinkedTool (const char* name, const char* usage, Work&& work)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    try
    {
        work();
        return 0;
    }
    catch (const std::exception& error)
    {
        std::cerr << name << ": " << error.what() << "\n" << usage;
        return 1;
    }
}
} // namespace zarvek::host
