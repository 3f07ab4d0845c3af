/*
 * Measures dry input against output and hands the result to another thread through atomics. A
 * switch going from off to on starts it, scanPassOutput feeds it through accumulate, and evaluate
 * ends it and publishes. The sums, counts and held value are plain members of the audio thread, so
 * requestReset leaves them alone and raises a flag that applyResetRequest consumes.
 */
#include "GainMatch.h"

#include "plugins/shared/dsp/GainMatchTarget.h"
#include "plugins/shared/dsp/SampleBound.h"

#include <cmath>

namespace zarvek::pre
{
namespace
{
/** -55 dBFS as a mean square. */
const double signalMeanSquare = std::pow (10.0, -5.5);
constexpr double signalSecondsNeeded = 0.65;
constexpr double giveUpSeconds = 4.0;
/** At or below this a sum is silence and gives no ratio. */
constexpr double silentSum = 1.0e-12;
} // namespace

void GainMatch::setSwitch (bool on) noexcept
{
    // A switch left on after a result starts nothing new; it has to go off first, which also drops
    // a running measurement without a result.
    if (on && ! previousOn)
    {
        measuring = true;
        sumInputSquares = sumOutputSquares = 0.0;
        activeSamples = totalSamples = 0;
    }
    else if (! on)
    {
        measuring = false;
    }
    previousOn = on;
}

void GainMatch::accumulate (double blockInput, double blockOutput, int passLength, int channels) noexcept
{
    if (! measuring)
        return;

    totalSamples += passLength;
    // The sum spans all channels, so the threshold does too: 480 samples in two channels need more
    // than 960 x 3.16e-6, about 0.003. Input and output are added for the same passes, which keeps
    // silence out of both.
    if (blockInput > passLength * channels * signalMeanSquare)
    {
        sumInputSquares += blockInput;
        sumOutputSquares += blockOutput;
        activeSamples += passLength;
    }
}

void GainMatch::evaluate (double sampleRate, float outputDb, std::atomic<int>& matchResultCount, std::atomic<bool>& matchSucceeded,
                               bool offline) noexcept
{
    if (! measuring)
        return;

    bool finished = false;
    bool measured = false;
    double correctionDb = 0.0;

    // At 48 kHz this takes 31200 active samples, and giving up takes 192000 in total. Tested
    // first, so a pass that reaches both limits still counts as a measurement.
    if (activeSamples >= std::llround (sampleRate * signalSecondsNeeded))
    {
        finished = true;
        measured = sumInputSquares > silentSum && sumOutputSquares > silentSum;
        // Input over output, so an output with a quarter of the input's energy asks for about +6
        // dB.
        if (measured)
            correctionDb = 10.0 * std::log10 (sumInputSquares / sumOutputSquares);
    }
    else if (totalSamples >= std::llround (sampleRate * giveUpSeconds))
    {
        finished = true;
    }

    if (! finished)
        return;

    // A correction the output range cuts short is still applied as far as it
    // goes, but the match did not reach the level: no success.
    const auto target = zarvek::gainMatchTarget (outputDb, correctionDb, minimumOutputDb, maximumOutputDb);
    // Set before the count goes up, so a reader that sees the new count finds the matching
    // outcome.
    matchSucceeded.exchange (measured && target.reached);
    matchResultCount.fetch_add (1);
    if (measured)
        pendingOutputDb.exchange (target.outputDb);
    if (measured && offline)
    {
        heldDb = target.outputDb;
        heldFromDb = outputDb;
    }
    pendingOutputValid.exchange (measured);
    // Raised last: takeResult tests this flag first and must then find the value and its validity
    // in place.
    pendingMatchDone.exchange (true);
    measuring = false;
}

std::optional<float> GainMatch::heldOutputDb (float outputDb) noexcept
{
    // If a match ended at -3 dB and found 1.5, 1.5 is held while "output" reads exactly -3. Once
    // it reads anything else the value is gone, even if -3 comes back.
    if (heldDb.has_value() && outputDb != heldFromDb)
        heldDb.reset();
    return heldDb;
}

void GainMatch::clear() noexcept
{
    // With previousOn cleared as well, a switch that is still on starts a new measurement at the
    // next setSwitch.
    previousOn = measuring = false;
    heldDb.reset();
    sumInputSquares = sumOutputSquares = 0.0;
    activeSamples = totalSamples = 0;
    pendingOutputValid.exchange (false);
    pendingMatchDone.exchange (false);
}

void GainMatch::applyResetRequest() noexcept
{
    if (resetRequested.exchange (false))
        clear();
}

void GainMatch::requestReset() noexcept
{
    resetRequested.exchange (true);
    pendingOutputValid.exchange (false);
    pendingMatchDone.exchange (false);
}

GainMatch::Result GainMatch::takeResult() noexcept
{
    Result result;
    // Reading and clearing in one step hands a result over once; a second call gets finished =
    // false.
    if (! pendingMatchDone.exchange (false))
        return result;

    result.finished = true;
    if (pendingOutputValid.exchange (false))
        result.outputDb = pendingOutputDb.load();
    return result;
}

float scanPassOutput (juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& dry, int channels, GainMatch& gainMatch) noexcept
{
    channels = std::min (channels, output.getNumChannels());
    const int passLength = output.getNumSamples();
    const bool measuring = gainMatch.isMeasuring();
    float peak = 0.0f;
    double blockInput = 0.0, blockOutput = 0.0;

    for (int c = 0; c < channels; ++c)
    {
        float* samples = output.getWritePointer (c);
        for (int i = 0; i < passLength; ++i)
        {
            // Written back as well as measured, since one non-finite sample would spoil the peak
            // and the sums.
            const float y = finiteOrZero (samples[i]);
            samples[i] = y;
            peak = std::max (peak, std::abs (y));
            blockOutput += static_cast<double> (y) * y;
        }

        if (measuring && c < dry.getNumChannels())
        {
            const float* drySamples = dry.getReadPointer (c);
            for (int i = 0; i < std::min (passLength, dry.getNumSamples()); ++i)
                blockInput += static_cast<double> (drySamples[i]) * drySamples[i];
        }
    }

    gainMatch.accumulate (blockInput, blockOutput, passLength, channels);
    return peak;
}
} // namespace zarvek::pre
