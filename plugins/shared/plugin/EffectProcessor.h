#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace zarvek
{
/** What both processors answer a host alike: an audio effect with an editor,
    no MIDI in or out, and one program (factory presets are not host programs).
    The program carries a name: a VST3 host lists it in a program list, where a
    program without a name fails the reference validator. */
class EffectProcessor : public juce::AudioProcessor
{
public:
    EffectProcessor (const BusesProperties& buses, const char* singleProgramName)
        : juce::AudioProcessor (buses), programName (singleProgramName)
    {
    }

    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return programName; }
    void changeProgramName (int, const juce::String&) override {}

protected:
    /** The main input and output carry the same channel set, one of those allowed. */
    static bool isSameLayoutOf (const BusesLayout& layouts, std::initializer_list<juce::AudioChannelSet> allowed)
    {
        const auto& output = layouts.getMainOutputChannelSet();
        return layouts.getMainInputChannelSet() == output && std::find (allowed.begin(), allowed.end(), output) != allowed.end();
    }

    /** Audio thread, at the start of every block: true when the host has switched
        between playing in real time and rendering offline since the block before (or
        since the preparation). Ardour starts an export so, without a preparation or a
        reset after what it played before: a processor starts afresh there, as after
        the host's reset, so that the rendering does not depend on that playback. */
    bool renderingModeChanged() noexcept
    {
        const bool offline = isNonRealtime();
        return std::exchange (modeOfLastBlock, offline) != offline;
    }

    /** At a preparation: the mode the next block is compared with. */
    void notePreparedMode() noexcept { modeOfLastBlock = isNonRealtime(); }

private:
    const juce::String programName;
    bool modeOfLastBlock = false; ///< offline; audio thread, and the preparation (never at the same time)
};
} // namespace zarvek
