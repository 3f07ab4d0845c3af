#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class DadereRurAudioProcessor;

/** The editor of ZARVEK PRE. */
class DadereRurAudioProcessorEditor : public juce::AudioProcessorEditor,
                                      private juce::Timer
{
public:
    explicit DadereRurAudioProcessorEditor (DadereRurAudioProcessor& processor);
    ~DadereRurAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;

    DadereRurAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DadereRurAudioProcessorEditor)
};
