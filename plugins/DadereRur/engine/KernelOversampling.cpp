/*
 * Maps a host rate to a number of 2x stages and builds a JUCE oversampler from the count the
 * caller passes in.
 */
#include "KernelOversampling.h"

namespace zarvek::pre
{
namespace
{
constexpr double twoStagesFromRate = 88200.0;
constexpr double oneStageFromRate = 176400.0;
} // namespace

int oversamplingStagesFor (double sampleRate) noexcept
{
    // Inclusive tests from the highest rate down: 96000 misses this one, meets the next and gets 2
    // stages, so it runs at 96000 x 4 = 384 kHz.
    if (sampleRate >= oneStageFromRate)
        return 1;
    if (sampleRate >= twoStagesFromRate)
        return 2;
    return 3;
}

std::unique_ptr<juce::dsp::Oversampling<float>> makeKernelOversampler (int numChannels, int numStages, int blockSize)
{
    constexpr bool maximumQuality = true;
    constexpr bool integerLatency = true;

    auto oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
        static_cast<size_t> (juce::jmax (1, numChannels)),
        static_cast<size_t> (numStages),
        juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
        maximumQuality,
        integerLatency);
    oversampler->initProcessing (static_cast<size_t> (juce::jmax (1, blockSize)));
    return oversampler;
}
} // namespace zarvek::pre
