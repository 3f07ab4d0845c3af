#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <initializer_list>

namespace zarvek
{
/** What both processors answer a host alike: an audio effect with an editor,
    no MIDI in or out, and one program without a name (factory presets are
    not host programs). */
class EffectProcessor : public juce::AudioProcessor
{
public:
    using juce::AudioProcessor::AudioProcessor;

    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

protected:
    /** The main input and output carry the same channel set, one of those allowed. */
    static bool isSameLayoutOf (const BusesLayout& layouts, std::initializer_list<juce::AudioChannelSet> allowed)
    {
        const auto& output = layouts.getMainOutputChannelSet();
        return layouts.getMainInputChannelSet() == output && std::find (allowed.begin(), allowed.end(), output) != allowed.end();
    }
};
} // namespace zarvek
