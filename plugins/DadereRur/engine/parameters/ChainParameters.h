#pragma once

#include "plugins/shared/parameters/RawParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace zarvek::pre
{
/** The parameter values the chain reads every pass, straight from the
    parameter state's atomics: lock-free, non-finite values read as 0. */
class ChainParameters
{
public:
    explicit ChainParameters (juce::AudioProcessorValueTreeState& state);

    /** The steps of "model", the Preamp choice: one per character. */
    static constexpr int numPreamps = 8;

    float inputDb() const noexcept { return readRawParameter (input); }
    /** The character chosen: 0..7, the order of the Preamp choice. */
    int preampIndex() const noexcept;
    float headroomDb() const noexcept { return readRawParameter (headroom); }
    float texturePercent() const noexcept { return readRawParameter (texture); }
    /** "mix" as 0..1, from its percent. */
    float mixFraction() const noexcept { return readRawParameter (mix) * 0.01f; }
    float outputDb() const noexcept { return readRawParameter (output); }
    /** A value of "output" as the parameter holds it once set to it (on its steps, to the bit). */
    float legalOutputDb (float dB) const noexcept;
    bool aliveOn() const noexcept { return isRawParameterOn (alive); }
    bool gainMatchOn() const noexcept { return isRawParameterOn (gainMatch); }
    int legacyLowCutIndex() const noexcept;
    int lowCutSlope() const noexcept;
    float lowCutFrequency() const noexcept { return readRawParameter (lowCutFreq); }
    bool lowCutEnabled() const noexcept { return isRawParameterOn (lowCutEnabledSwitch); }

private:
    const std::atomic<float>* input;
    const std::atomic<float>* character;
    const std::atomic<float>* headroom;
    const std::atomic<float>* texture;
    const std::atomic<float>* mix;
    const std::atomic<float>* output;
    const std::atomic<float>* alive;
    const std::atomic<float>* gainMatch;
    const std::atomic<float>* lowCut;
    const std::atomic<float>* lowCutSlopeChoice;
    const std::atomic<float>* lowCutFreq;
    const std::atomic<float>* lowCutEnabledSwitch;
    juce::NormalisableRange<float> outputRange;
};
} // namespace zarvek::pre
