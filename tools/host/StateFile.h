#pragma once

#include <juce_core/juce_core.h>

namespace zarvek::host
{
/** Reads a state file (as --state-out writes it: the framework's binary XML of a VST3
    plug-in's state, its blocks base64 text behind their byte count) and checks it before
    the framework's host code trusts it: the file's size, the XML's shape, and every byte
    count against the text behind it, since the framework allocates whatever it says.
    Throws HostError with the reason. */
juce::MemoryBlock loadStateFile (const juce::File& file);
} // namespace zarvek::host
