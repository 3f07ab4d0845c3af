#pragma once

// The main of a tool that runs one of the processors linked in rather than hosted.

#include "HostError.h"

#include <juce_events/juce_events.h>

#include <exception>
#include <iostream>
#include <string>

namespace zarvek::host
{
/** Walks the command line: handle (argument, value) for each argument, where
    value() takes the next one as the option's value, or fails with
    "OPTION needs a value" when there is none. */
template <typename Handle>
void forEachArgument (int argc, char** argv, Handle&& handle)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        const auto value = [&]
        {
            if (i + 1 >= argc)
                throw HostError (argument + " needs a value");
            return std::string (argv[++i]);
        };
        handle (argument, value);
    }
}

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
