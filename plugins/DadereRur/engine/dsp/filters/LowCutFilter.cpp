/*
 * Runs a high-pass of two biquads in series per channel, whose settings may change between blocks.
 * The setters only store a request, which process takes up. A change of slope or of on and off
 * replaces the sections and crossfades from a copy of the old ones, whereas a new frequency alone
 * is reached by redesigning the running sections in small steps with their states kept. A switch
 * requested during a fade waits for a later block. prepare derives the fade length and the glide
 * step from the sample rate.
 */
#include "LowCutFilter.h"

#include <array>
#include <cmath>

namespace zarvek::pre
{
namespace
{
constexpr double minimumSampleRate = 8000.0;
constexpr double fadeSeconds = 0.018;
constexpr double glideSeconds = 0.022;
// Samples between two redesigns while the cutoff glides, which spares the exponential and tangent
// on the others.
constexpr int glideInterval = 16;

constexpr double butterworthishQ = 1.05;
/** Moves the Bessel high-pass so that it is 3 dB down at the set frequency. */
constexpr double besselFrequencyScale = 0.7861514;
// 1 / sqrt (3), the Q of a second-order Bessel section.
constexpr double besselQ = 0.57735026;

/** The 6 dB/oct slope's small bump just above the cutoff. */
constexpr double bumpFrequencyRatio = 1.45;
constexpr double bumpQ = 0.85;
constexpr double bumpGainDb = 1.5;

constexpr double glideTolerance = 1.0e-6;
// An exponential approach never quite arrives, so the last remainder is jumped; after that the
// difference is zero and redesigning stops.
constexpr double glideSnap = 1.0e-5;

/** Cutoffs of the older stepped switch "lowcut", by its index; 0 is off. */
constexpr std::array<float, 13> legacyCutoffs { 50, 30, 40, 50, 60, 70, 80, 100, 120, 160, 220, 300, 400 };
} // namespace

void LowCutFilter::prepare (const StageSpec& spec) noexcept
{
    // The floor keeps the highest design frequency, the bump at 1.45 x 400 = 580 Hz, well below
    // half the rate.
    sampleRate = std::max (spec.sampleRate, minimumSampleRate);
    numChannels = juce::jlimit (1, maxChannels, spec.numChannels);
    // At 48 kHz this is 864 samples. At least 1, because nextFadeWeight divides by it.
    fadeLength = std::max (1, static_cast<int> (std::lround (sampleRate * fadeSeconds)));
    // The share of the remaining distance covered per glide step, not per sample: at 48 kHz 1 -
    // exp (-16 / 1056), about 0.015.
    frequencySmoothing = static_cast<float> (1.0 - std::exp (-glideInterval / (sampleRate * glideSeconds)));
    reset();
}

void LowCutFilter::reset() noexcept
{
    for (auto& channel : sections)
        for (auto& section : channel)
            section.s1 = section.s2 = 0.0f;
    fadeRemaining = 0;
    fadingActive = settlePending = false;

    currentFrequency = targetFrequency;
    logCurrentFrequency = std::log (static_cast<double> (targetFrequency));
    // Matches none of the requested slopes, which are limited to 0..2, so the next
    // applyPendingChange configures the filter even if it is to stay off.
    currentSlope = -1;
    active = configured = false;
    smoothingCountdown = 0;
}

void LowCutFilter::setParameters (bool shouldBeEnabled, float frequency, int slope) noexcept
{
    enabled = shouldBeEnabled;
    targetFrequency = juce::jlimit (minimumFrequency, maximumFrequency, frequency);
    targetSlope = juce::jlimit (0, 2, slope);
}

void LowCutFilter::followParameters (bool frequencyEnabled, float frequency, int legacyIndex, int slope) noexcept
{
    if (frequencyEnabled)
    {
        setParameters (true, frequency, slope);
        return;
    }
    const int index = juce::jlimit (0, static_cast<int> (legacyCutoffs.size()) - 1, legacyIndex);
    // Index 0 still stores its table entry of 50 Hz as the target, but with the filter disabled.
    setParameters (index > 0, legacyCutoffs[static_cast<std::size_t> (index)], slope);
}

LowCutFilter::SectionPair LowCutFilter::designSections (int slope, double f, double fs) noexcept
{
    Section first, second;
    if (slope == sixDbPerOctave)
    {
        // The tangent compensates for the bilinear transform's frequency warping, so the cutoff
        // lands on f. This is a one-pole high-pass; b0 + b1 = 0 blocks DC.
        const double w = std::tan (juce::MathConstants<double>::pi * f / fs);
        const double n = 1.0 / (w + 1.0);
        first.b0 = n;
        first.b1 = -n;
        first.a1 = (w - 1.0) * n;

        // A peak filter's gain at its centre is a squared, hence 40 rather than 20: 10^(1.5 / 40)
        // is about 1.09, and its square about 1.19, or 1.5 dB.
        const double a = std::pow (10.0, bumpGainDb / 40.0);
        const double w0 = juce::MathConstants<double>::twoPi * bumpFrequencyRatio * f / fs;
        const double alpha = std::sin (w0) / (2.0 * bumpQ);
        const double a0 = 1.0 + alpha / a;
        second.b0 = (1.0 + alpha * a) / a0;
        second.b1 = second.a1 = -2.0 * std::cos (w0) / a0;
        second.b2 = (1.0 - alpha * a) / a0;
        second.a2 = (1.0 - alpha / a) / a0;
    }
    else
    {
        // For both 12 dB slopes the second section keeps its default coefficients and passes the
        // signal through. A Bessel cutoff of 100 Hz is designed at about 78.6 Hz.
        const bool bessel = slope == besselTwelveDbPerOctave;
        const double w = std::tan (juce::MathConstants<double>::pi * f * (bessel ? besselFrequencyScale : 1.0) / fs);
        const double q = bessel ? besselQ : butterworthishQ;
        const double n = 1.0 / (w / q + 1.0 + w * w);
        first.b0 = n;
        first.b1 = -2.0 * n;
        first.b2 = n;
        first.a1 = 2.0 * (w * w - 1.0) * n;
        first.a2 = (1.0 - w / q + w * w) * n;
    }
    return { first, second };
}

void LowCutFilter::design (double f, bool keepStates) noexcept
{
    // Uses currentSlope, so a caller changing the slope has to set it first.
    const auto designs = designSections (currentSlope, f, sampleRate);
    for (auto& channel : sections)
        for (size_t s = 0; s < designs.size(); ++s)
        {
            auto& section = channel[s];
            const double s1 = section.s1, s2 = section.s2;
            // This assignment also zeroes the states, which is why they were saved above.
            section = designs[s];
            if (keepStates)
            {
                section.s1 = s1;
                section.s2 = s2;
            }
        }
}

void LowCutFilter::applyPendingChange() noexcept
{
    // A running fade still needs fadingSections, so the request stays in the target fields until a
    // later call. A change of frequency alone also returns here and is left to glideCutoff.
    if (fadeRemaining > 0 || (enabled == active && targetSlope == currentSlope))
        return;

    // Off to off (a slope chosen while off) changes nothing heard. The first
    // configuration after preparation starts at once, with nothing to fade from.
    const bool heard = configured && (enabled || active);
    // Must be copied, states included, before design overwrites the sections.
    fadingSections = sections;
    fadingActive = active;
    if (enabled)
    {
        currentFrequency = targetFrequency;
        logCurrentFrequency = std::log (static_cast<double> (targetFrequency));
        currentSlope = targetSlope;
        // The cutoff jumps straight to its target; the crossfade covers the step, so no glide is
        // needed.
        design (targetFrequency, false);
    }
    active = enabled;
    // Also taken over while off, so that a slope chosen then does not count as a pending change in
    // every block.
    currentSlope = targetSlope;
    configured = true;
    if (heard)
    {
        fadeRemaining = fadeLength;
        settlePending = active;
    }
}

float LowCutFilter::nextFadeWeight() noexcept
{
    // Counting down first makes the last weight exactly 1, so the end of the fade leaves no step.
    // With 864 samples, t runs from 1/864 to 1. fadeRemaining must be above 0 on entry.
    const float t = 1.0f - static_cast<float> (--fadeRemaining) / static_cast<float> (fadeLength);
    return t * t * (3.0f - 2.0f * t);
}

void LowCutFilter::glideCutoff (double logTarget) noexcept
{
    // Counts samples across blocks, so the redesign spacing does not depend on the block size.
    if (smoothingCountdown-- > 0)
        return;

    smoothingCountdown = glideInterval - 1;
    if (std::abs (logTarget - logCurrentFrequency) <= glideTolerance)
        return;

    // Steps in the logarithm are equal ratios: from 30 towards 60 Hz at 48 kHz, the first step
    // adds about 0.0104 and gives about 30.3 Hz.
    logCurrentFrequency += (logTarget - logCurrentFrequency) * frequencySmoothing;
    if (std::abs (logTarget - logCurrentFrequency) < glideSnap)
        logCurrentFrequency = logTarget;
    currentFrequency = static_cast<float> (std::exp (logCurrentFrequency));
    design (currentFrequency, true);
}

void LowCutFilter::process (juce::AudioBuffer<float>& buffer) noexcept
{
    applyPendingChange();

    const int channels = juce::jmin (buffer.getNumChannels(), numChannels);
    const int numSamples = buffer.getNumSamples();
    // Tested after the pending change is applied, since switching off starts a fade that still has
    // to be rendered.
    if (numSamples <= 0 || (! active && fadeRemaining == 0))
        return;

    const double logTarget = std::log (static_cast<double> (targetFrequency));
    float* const* samples = buffer.getArrayOfWritePointers();

    for (int i = 0; i < numSamples; ++i)
    {
        if (active)
            glideCutoff (logTarget);
        const bool fading = fadeRemaining > 0;
        // Drawn once per sample, outside the channel loop; otherwise stereo would run through the
        // fade twice as fast, with unequal weights.
        const float weight = fading ? nextFadeWeight() : 1.0f;

        for (int c = 0; c < channels; ++c)
        {
            const auto ch = static_cast<size_t> (c);
            const double x = samples[c][i];
            // Each section settles on the output of the one before. As the high-pass blocks DC,
            // the new response starts from 0 instead of answering the first sample as a step.
            if (settlePending)
            {
                double settled = x;
                for (auto& section : sections[ch])
                    settled = section.settleOn (settled);
            }

            double y = x;
            if (active)
                for (auto& section : sections[ch])
                    y = section.process (y);
            if (fading)
            {
                // With no filter before the switch, the fade starts from the dry input.
                double outgoing = x;
                if (fadingActive)
                    for (auto& section : fadingSections[ch])
                        outgoing = section.process (outgoing);
                y = outgoing + (y - outgoing) * weight;
            }

            if (! std::isfinite (y))
            {
                // A runaway value must not stay in the recursion and silence every later block.
                y = 0.0;
                for (auto* pair : { &sections[ch], &fadingSections[ch] })
                    for (auto& section : *pair)
                        section.s1 = section.s2 = 0.0;
            }
            samples[c][i] = static_cast<float> (y);
        }
        // Cleared only after the channel loop, so that each channel settles on its own first
        // sample.
        settlePending = false;
    }
}
} // namespace zarvek::pre
