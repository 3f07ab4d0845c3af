#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VuzizaDorAudioProcessor;

/** The editor of ZARVEK BUS. */
class VuzizaDorAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit VuzizaDorAudioProcessorEditor (VuzizaDorAudioProcessor& processor);

    void paint (juce::Graphics& g) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuzizaDorAudioProcessorEditor)
};
