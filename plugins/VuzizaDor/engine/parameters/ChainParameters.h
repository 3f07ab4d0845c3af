#pragma once

#include "plugins/shared/dsp/GainMatchTarget.h"
#include "plugins/shared/parameters/RawParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace zarvek::bus
{
/** The parameter values the bus chain reads every piece, straight from the
    parameter state's atomics: lock-free; a value that is not a number reads as
    0. Amounts in per cent come as fractions. */
class ChainParameters
{
public:
    explicit ChainParameters (juce::AudioProcessorValueTreeState& state);

    float drive() const noexcept { return percent (driveValue); }
    float load() const noexcept { return percent (loadValue); }
    float iron() const noexcept { return percent (ironValue); }
    float glue() const noexcept { return percent (glueValue); }
    float outputDb() const noexcept { return readRawParameter (outputValue); }
    /** 0 OPEN, 1 IRON, 2 PUNCH, continuous. */
    float character() const noexcept { return readRawParameter (characterValue); }
    bool aliveOn() const noexcept { return isRawParameterOn (aliveValue); }
    bool gainMatchOn() const noexcept { return isRawParameterOn (gainMatchValue); }
    bool mixLinkOn() const noexcept { return isRawParameterOn (mixLinkValue); }
    bool sweetOn() const noexcept { return isRawParameterOn (sweetValue); }
    float sweetAmount() const noexcept { return percent (sweetAmountValue); }
    /** "busaliveamount" in per cent as stored (the glue stage reads a missing number as 100 %). */
    float busAlivePercent() const noexcept;
    /** The breathe depth of "breathe": 0 OFF, 0.1 SOFT, 0.35 DEEP. */
    float breatheDepth() const noexcept;

    /** The "output" a finished gain match asks for: the present value plus the
        correction, held within the range and put on the parameter's step, as
        the message thread will set it. */
    GainMatchTarget gainMatchTargetFor (double correctionDb) const noexcept;

private:
    static float percent (const std::atomic<float>* value) noexcept { return readRawParameter (value) * 0.01f; }

    const std::atomic<float>* driveValue;
    const std::atomic<float>* loadValue;
    const std::atomic<float>* ironValue;
    const std::atomic<float>* glueValue;
    const std::atomic<float>* outputValue;
    const std::atomic<float>* characterValue;
    const std::atomic<float>* aliveValue;
    const std::atomic<float>* gainMatchValue;
    const std::atomic<float>* mixLinkValue;
    const std::atomic<float>* sweetValue;
    const std::atomic<float>* breatheValue;
    const std::atomic<float>* busAliveAmountValue;
    const std::atomic<float>* sweetAmountValue;
    juce::NormalisableRange<float> outputRange;
};
} // namespace zarvek::bus
