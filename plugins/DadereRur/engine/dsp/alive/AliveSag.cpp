/*
 * Raises a pass by 1 / e ahead of the model and sends 1 - e through a delay line, so that
 * applyPostGain can later multiply the model's output by the matching e. Both halves share
 * aliveGainBuffer: process has to run first on the same pass, and its return value tells the
 * caller whether the buffer was filled. The engine is ticked once per sample either way, so its
 * detector keeps listening while no sag is applied.
 */
#include "AliveSag.h"

#include "plugins/shared/dsp/DelaySizing.h"
#include "plugins/shared/dsp/SampleBound.h"

#include <algorithm>
#include <cmath>

namespace zarvek::pre
{
namespace
{
constexpr int defaultMaximumDelay = 2048;
/** e never falls below 0.25: at most +12 dB into the model. */
constexpr double maximumSag = 0.75;
constexpr float detectorInputLimit = 8.0f;
constexpr float detectorKnee = 0.25f;
constexpr double headroomDriveWeight = 1.5;

/** A soft detector curve: v / (|v| / 4 + 1). */
float detect (float sample, double driveScale) noexcept
{
    // The clamp bounds the result as well: at the limit of 8 it is 8 / 3, about 2.67, while v = 1
    // gives 0.8.
    const float v = std::clamp (static_cast<float> (sample * driveScale), -detectorInputLimit, detectorInputLimit);
    return v / (std::abs (v) * detectorKnee + 1.0f);
}
} // namespace

double aliveDriveScale (const CharacterPush& push, int i, int n) noexcept
{
    // With headroom used at 1 and input heat at 0.5 the scale is 1 + 1.5 + 0.5 = 3.
    return 1.0 + headroomDriveWeight * push.headroomUsed.at (i, n) + push.inputHeat.at (i, n);
}

void AliveSag::prepare (const StageSpec& spec)
{
    prepareDelay (aliveGainDelay, numChannels, spec.latency, defaultMaximumDelay);
    aliveGainBuffer.setSize (numChannels, std::max (1, spec.maximumBlockSize));
    reset();
}

void AliveSag::reset() noexcept
{
    aliveGainDelay.reset();
    aliveGainBuffer.clear();
    aliveTailSamples = 0;
}

bool AliveSag::process (AliveEngine& engine, juce::AudioBuffer<float>& buffer, int channels, bool aliveOn, const CharacterPush& push,
                        const std::optional<CharacterTakeover>& takeover) noexcept
{
    const int passLength = buffer.getNumSamples();

    bool sag = true;
    // The tail keeps the sag pass running until the last recorded gains have left the delay. With
    // a delay of 64.5 samples it is 66; passes of 32 then take it to 34, 2 and 0, so three more
    // passes sag and the fourth only detects.
    if (aliveOn || engine.getSwitchAmount() != 0.0)
        aliveTailSamples = static_cast<int> (std::ceil (aliveGainDelay.getDelay())) + 1;
    else if (aliveTailSamples > 0)
        aliveTailSamples = std::max (0, aliveTailSamples - passLength);
    else
        sag = false;

    runPass (engine, buffer, channels, aliveOn, push, takeover, sag);
    return sag;
}

void AliveSag::runPass (AliveEngine& engine, juce::AudioBuffer<float>& buffer, int channels, bool aliveOn, const CharacterPush& push,
                        const std::optional<CharacterTakeover>& takeover, bool sag) noexcept
{
    const int passLength = buffer.getNumSamples();
    channels = std::clamp (channels, 0, std::min (numChannels, buffer.getNumChannels()));
    // Within the prepared block size this does not reallocate.
    if (sag)
        aliveGainBuffer.setSize (numChannels, passLength, false, false, true);

    float* const* samples = buffer.getArrayOfWritePointers();
    const float switchValue = aliveOn ? 1.0f : 0.0f;

    for (int i = 0; i < passLength; ++i)
    {
        // The character changes before the tick, so the sample at the takeover already runs on the
        // new constants.
        if (takeover && i == takeover->at)
            engine.setCharacter (takeover->character);
        engine.tick (switchValue);
        const double driveScale = aliveDriveScale (push, i, passLength);

        for (int c = 0; c < AliveEngine::maxChannels; ++c)
        {
            if (c >= channels)
            {
                // Channels the buffer lacks report silence, so each engine channel gets an output
                // for every sample.
                engine.setDetectorOutput (c, 0.0f);
                continue;
            }

            // Without the sag e is 1, which leaves the sample and the detector's hearing as they are.
            const float e = sag ? static_cast<float> (1.0 - std::min (engine.sagDepth (c), maximumSag)) : 1.0f;
            // Storing 1 - e rather than e lets a cleared delay line stand for unity gain.
            if (sag)
                aliveGainBuffer.setSample (c, i, aliveGainDelay.processSample (c, 1.0f - e));

            // The cap on the sag depth keeps this divisor at 0.25 or more. A sample of 0.2 at e =
            // 0.5 becomes 0.4.
            const float raised = finiteOrZero (samples[c][i]) / e;
            samples[c][i] = raised;
            // The detector hears the raised sample, but its output is scaled back by e: 0.4 at
            // drive scale 1 gives 0.364, then 0.182.
            engine.setDetectorOutput (c, detect (raised, driveScale) * e);
        }
    }
}

void AliveSag::applyPostGain (juce::AudioBuffer<float>& buffer, int channels) const noexcept
{
    channels = std::clamp (channels, 0, std::min (numChannels, buffer.getNumChannels()));
    // A pass longer than the recorded gains is only treated up to their end.
    const int passLength = std::min (buffer.getNumSamples(), aliveGainBuffer.getNumSamples());

    for (int c = 0; c < channels; ++c)
    {
        float* samples = buffer.getWritePointer (c);
        const float* sag = aliveGainBuffer.getReadPointer (c);
        for (int i = 0; i < passLength; ++i)
            samples[i] = finiteOrZero (samples[i] * (1.0f - sag[i]));
    }
}
} // namespace zarvek::pre
