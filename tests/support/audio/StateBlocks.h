#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace zarvek::test
{
/** A host's save of the processor's state. */
inline juce::MemoryBlock saveState (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline void restoreState (juce::AudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

inline std::unique_ptr<juce::XmlElement> stateXml (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
}

inline juce::MemoryBlock blockOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

/** The plain value stored for a parameter id in a state or preset tree; NaN when absent. */
inline double storedValue (const juce::XmlElement& root, const juce::String& parameterId)
{
    for (auto* child : root.getChildIterator())
        if (child->getStringAttribute ("id") == parameterId)
            return child->getDoubleAttribute ("value");
    return std::numeric_limits<double>::quiet_NaN();
}
} // namespace zarvek::test
