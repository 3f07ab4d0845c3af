/*
 * Designs the K-weighting filters and turns the weighted energies into momentary, short-term and
 * integrated loudness. pushSample keeps a running sum over a ring and calls completeStep every 100
 * ms, which renews the short-term sum and files a 400 ms block in a histogram. The readers convert
 * those sums to LUFS, and computeIntegrated applies the relative gate to the histogram. prepare
 * sizes the buffers; before it, pushSample ignores its input.
 */
#include "LoudnessMeter.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace zarvek::bus
{
namespace
{
    // The standard's K-weighting at 48 kHz, expressed as analogue prototypes so
    // it holds at any rate: the shelf's centre (pi x 1681.97 Hz), its gains and
    // Q, and the high-pass's corner (pi x 38.14 Hz) and Q.
    constexpr double shelfRadians = 5284.078578647628;
    constexpr double shelfHighGainDb = 3.999843853973347;
    // Puts the shelf's middle term near the square root of its gain, about 2 dB of the 4.
    constexpr double shelfBandExponent = 0.4996667741545416;
    constexpr double shelfQ = 0.7071752369554196;
    constexpr double highPassRadians = 119.8061151453059;
    constexpr double highPassQ = 0.5003270373238773;

    constexpr double momentarySeconds = 0.4, shortTermSeconds = 3.0, blockStepSeconds = 0.1;
    constexpr double loudnessOffset = -0.691;
    constexpr double absoluteGateLufs = -70.0;
    constexpr double relativeGateLu = -10.0;
    constexpr double binWidthLu = 0.01;
    constexpr double smallestEnergy = 1.0e-18;

    // The floor gives silence a finite value, about -180.7, which published lifts to -100. It also
    // catches a running sum that rounding has left just below zero.
    double lufsOf (double meanEnergy) noexcept { return 10.0 * std::log10 (std::max (meanEnergy, smallestEnergy)) + loudnessOffset; }

    float published (double lufs) noexcept
    {
        return static_cast<float> (std::clamp (lufs, static_cast<double> (LoudnessMeter::silenceLufs), static_cast<double> (LoudnessMeter::loudestLufs)));
    }

    int samplesFor (double seconds, double rate) noexcept { return static_cast<int> (std::lround (seconds * rate)); }
} // namespace

KWeightingCoefficients kWeightingFor (double sampleRate) noexcept
{
    KWeightingCoefficients result;
    {
        // The tangent makes up for the bilinear transform's frequency warping, so the shelf's
        // centre stays put at any rate.
        const double k = std::tan (shelfRadians / sampleRate);
        const double vh = std::pow (10.0, shelfHighGainDb / 20.0);
        const double vb = std::pow (vh, shelfBandExponent);
        const double a0 = 1.0 + k / shelfQ + k * k;
        // At 0 Hz numerator and denominator both sum to 4 k² / a0, a gain of 1; at half the sample
        // rate the gain is vh, about 1.585.
        result.shelf = { static_cast<float> ((vh + vb * k / shelfQ + k * k) / a0), static_cast<float> (2.0 * (k * k - vh) / a0),
                         static_cast<float> ((vh - vb * k / shelfQ + k * k) / a0), 1.0f,
                         static_cast<float> (2.0 * (k * k - 1.0) / a0), static_cast<float> ((1.0 - k / shelfQ + k * k) / a0) };
    }
    {
        const double k = std::tan (highPassRadians / sampleRate);
        const double a0 = 1.0 + k / highPassQ + k * k;
        // 1 - 2 + 1 = 0, so a constant offset is removed.
        result.highPass = { 1.0f, -2.0f, 1.0f, 1.0f, static_cast<float> (2.0 * (k * k - 1.0) / a0),
                            static_cast<float> ((1.0 - k / highPassQ + k * k) / a0) };
    }
    return result;
}

void LoudnessMeter::prepare (const StageSpec& spec)
{
    momentaryWindow = std::max (1, samplesFor (momentarySeconds, spec.sampleRate));
    blockStep = std::max (1, samplesFor (blockStepSeconds, spec.sampleRate));
    ring.assign (static_cast<std::size_t> (momentaryWindow), 0.0);
    // Thirty steps; rounded, because 3.0 / 0.1 need not come out whole in floating point.
    stepSums.assign (static_cast<std::size_t> (std::lround (shortTermSeconds / blockStepSeconds)), 0.0);
    blockEnergy.assign (binCount, 0.0);
    blockCount.assign (binCount, 0);
    reset();
}

void LoudnessMeter::reset() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0);
    std::fill (stepSums.begin(), stepSums.end(), 0.0);
    std::fill (blockEnergy.begin(), blockEnergy.end(), 0.0);
    std::fill (blockCount.begin(), blockCount.end(), 0);
    writePosition = stepPosition = 0;
    samplesPushed = stepsCompleted = 0;
    stepCount = 0;
    momentarySum = stepSum = shortTermSum = 0.0;
    integratedDirty = false;
}

void LoudnessMeter::pushSample (double energy) noexcept
{
    if (ring.empty())
        return;

    // A single NaN or infinity would stay in the running sum, since subtracting it later does not
    // restore a number.
    const double e = std::isfinite (energy) ? std::max (energy, 0.0) : 0.0;
    // Once the ring is full, the slot about to be overwritten holds the oldest energy, which has
    // to leave the sum first.
    if (samplesPushed >= momentaryWindow)
        momentarySum -= ring[writePosition];
    ring[writePosition] = e;
    if (++writePosition == ring.size())
        writePosition = 0;
    momentarySum += e;
    stepSum += e;
    ++samplesPushed;

    // Comes after the sums, so the step and its block include this sample.
    if (++stepCount == blockStep)
        completeStep();
}

void LoudnessMeter::completeStep() noexcept
{
    stepCount = 0;
    stepSums[stepPosition] = stepSum;
    // Summed afresh: thirty additions a step, and no rounding left to drift.
    shortTermSum = std::accumulate (stepSums.begin(), stepSums.end(), 0.0);
    stepSum = 0.0;
    stepPosition = (stepPosition + 1) % stepSums.size();
    ++stepsCompleted;

    // At 48 kHz the window is 19200 samples and a step 4800, so the fourth step files the first
    // block; later blocks overlap by three quarters.
    if (samplesPushed < momentaryWindow)
        return;

    const double mean = momentarySum / momentaryWindow;
    const double lufs = lufsOf (mean);
    // Blocks under the absolute gate are not stored, so computeIntegrated need not test for them.
    if (lufs < absoluteGateLufs)
        return;

    // -23 LUFS lands in bin 4700; anything above the top bin counts in it.
    const auto bin = static_cast<std::size_t> (std::clamp (std::lround ((lufs - absoluteGateLufs) / binWidthLu), 0L, static_cast<long> (binCount - 1)));
    // The block's own energy is kept, not the bin's level, so the bin width blurs only where the
    // gate cuts.
    blockEnergy[bin] += mean;
    ++blockCount[bin];
    integratedDirty = true;
}

float LoudnessMeter::momentary() const noexcept
{
    return samplesPushed >= momentaryWindow ? published (lufsOf (momentarySum / momentaryWindow)) : silenceLufs;
}

float LoudnessMeter::shortTerm() const noexcept
{
    const auto steps = static_cast<std::int64_t> (stepSums.size());
    // The divisor is the samples in thirty whole steps, 144000 at 48 kHz; until that many have
    // passed the mean would be too low.
    return stepsCompleted >= steps ? published (lufsOf (shortTermSum / static_cast<double> (steps * blockStep))) : silenceLufs;
}

float LoudnessMeter::computeIntegrated() const noexcept
{
    std::uint64_t count = 0;
    double energy = 0.0;
    for (std::size_t b = 0; b < blockCount.size(); ++b)
    {
        count += blockCount[b];
        energy += blockEnergy[b];
    }
    if (count == 0)
        return silenceLufs;

    // Averages energies, not LUFS values, over the blocks that passed the absolute gate.
    const double relativeGate = lufsOf (energy / static_cast<double> (count)) + relativeGateLu;
    // A mean of -20 LUFS puts the gate at -30, bin 4000. A mean of -65 would put it at -75, so the
    // absolute gate takes over and bin 0 is used.
    const auto gateBin = static_cast<std::size_t> (
        std::clamp (static_cast<long> (std::ceil ((std::max (relativeGate, absoluteGateLufs) - absoluteGateLufs) / binWidthLu)), 0L,
                    static_cast<long> (binCount - 1)));

    std::uint64_t gatedCount = 0;
    double gatedEnergy = 0.0;
    for (std::size_t b = gateBin; b < blockCount.size(); ++b)
    {
        gatedCount += blockCount[b];
        gatedEnergy += blockEnergy[b];
    }
    return gatedCount == 0 ? silenceLufs : published (lufsOf (gatedEnergy / static_cast<double> (gatedCount)));
}

bool LoudnessMeter::takeIntegratedChange() noexcept
{
    // Reading clears the flag, so a second caller would miss the change.
    const bool changed = integratedDirty;
    integratedDirty = false;
    return changed;
}
} // namespace zarvek::bus
