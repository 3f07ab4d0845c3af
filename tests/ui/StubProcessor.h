/*
 * Provides a concrete processor that does no audio work, so a test can hand it to code that takes
 * a processor. The base class gets one stereo input and one stereo output, then the parameter tree
 * is built on the same object from two float parameters. The state, playback and processing calls
 * are empty overrides.
 */
#pragma once

#include "plugins/shared/plugin/EffectProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zarvek::test
{
/** A stereo processor with a few parameters, standing in for either plug-in
    where only the processor's framework side matters. */
class StubProcessor : public EffectProcessor
{
public:
    StubProcessor()
        : EffectProcessor (BusesProperties()
                               .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput ("Output", juce::AudioChannelSet::stereo(), true),
                           "Init STUB"),
          parameters (*this, nullptr, "STUB", layout())
    {
    }

    // Static because the constructor's initialiser list calls it while parameters does not exist
    // yet; it must not read members.
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        return { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "predrive", 1 }, "PRE DRIVE",
                                                              juce::NormalisableRange<float> (0.0f, 24.0f, 0.5f), 6.25f),
                 std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "aliveamount", 1 }, "PRE ALIVE",
                                                              juce::NormalisableRange<float> (0.0f, 400.0f, 1.0f), 150.0f) };
    }

    const juce::String getName() const override { return "BUS - VizediVavaz"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    // Null agrees with hasEditor() returning false; change both together.
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    // Holds a reference to this processor, so it is built after the base class and destroyed
    // before it.
    juce::AudioProcessorValueTreeState parameters;
};
} // namespace zarvek::test
