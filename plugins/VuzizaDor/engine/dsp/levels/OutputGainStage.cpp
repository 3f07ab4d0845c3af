#include "OutputGainStage.h"

#include "plugins/VuzizaDor/engine/dsp/pass/BusDsp.h"
#include "plugins/VuzizaDor/engine/parameters/ChainParameters.h"
#include "plugins/shared/dsp/Gain.h"
#include "plugins/shared/dsp/GainMatchTarget.h"

#include <cmath>

namespace zarvek::bus
{
namespace
{
    constexpr double smoothingSeconds = 0.018;
    /** A one-pole handed a step starts at its full slope: that corner in the
        gain is a click above 6 kHz on a low tone. Handed a 1 ms ramp instead,
        its slope starts from nothing; the gain still reaches 99 % of a change
        in about 83 ms. */
    constexpr double glideSeconds = 0.001;
    constexpr int maxChannels = 2;
} // namespace

void OutputGainStage::prepare (const StageSpec& spec) noexcept
{
    coefficient = static_cast<float> (onePoleCoefficient (smoothingSeconds, spec.sampleRate));
    glide.reset (rampSteps (spec.sampleRate, glideSeconds));
    reset();
}

void OutputGainStage::reset() noexcept
{
    glide.setCurrentAndTargetValue (targetGain);
    gain = targetGain;
    matchHeld = false;
}

void OutputGainStage::setTargetDb (float dB) noexcept
{
    targetGain = gainFromDb (dB);
    glide.setTargetValue (targetGain);
}

void OutputGainStage::follow (const ChainParameters& parameters) noexcept
{
    const float dB = parameters.outputDb();
    if (matchHeld && (dB == outputDbWhenMatched || std::abs (dB - matchedOutputDb) <= gainMatchReachToleranceDb))
        return;
    matchHeld = false;
    setTargetDb (dB);
}

void OutputGainStage::holdMatch (float matchedDb, float outputDbNow) noexcept
{
    matchHeld = true;
    outputDbWhenMatched = outputDbNow;
    matchedOutputDb = matchedDb;
    setTargetDb (matchedDb);
}

void OutputGainStage::process (juce::AudioBuffer<float>& buffer, const PieceContext&) noexcept
{
    const int channels = std::min (buffer.getNumChannels(), maxChannels);
    float* const* samples = buffer.getArrayOfWritePointers();
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float towards = glide.getNextValue();
        gain = (gain - towards) * coefficient + towards;
        for (int c = 0; c < channels; ++c)
            samples[c][i] = boundedSample (samples[c][i] * gain);
    }
}
} // namespace zarvek::bus
