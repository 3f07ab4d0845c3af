#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The state block a host stores for an instance: the framework's binary XML of
    the parameter state tree. */
namespace zarvek
{
void writeStateBlock (const juce::ValueTree& saved, juce::MemoryBlock& destination);

/** The tree of a block whose root tag is the state type (in any case), with the
    live state's type and without parameter values that are no finite number; an
    invalid tree for anything else, which changes nothing. */
juce::ValueTree readStateBlock (const void* data, int sizeInBytes, const juce::Identifier& stateType);
} // namespace zarvek
