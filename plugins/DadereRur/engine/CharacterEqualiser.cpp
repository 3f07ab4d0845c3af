#include "CharacterEqualiser.h"

#include <cmath>

namespace zarvek::pre
{
namespace
{
    enum class Shape { lowShelf, highShelf };

    struct ShelfDesign
    {
        Shape shape;
        double frequency, q;
        float gainDb;
    };

    constexpr double flatFrequency = 1000.0;
    constexpr double flatQ = 0.70710678;

    /** The framework's peak filter at unity gain: passes the signal unchanged. */
    CharacterEqualiser::Coefficients::Ptr makeFlat (double sampleRate)
    {
        return CharacterEqualiser::Coefficients::makePeakFilter (sampleRate, flatFrequency, flatQ, 1.0);
    }

    /** A shelf at or above the Nyquist frequency cannot be placed: its bilinear
        design puts a pole outside the unit circle. Its tilt lies above the band
        the host rate carries, so it is left flat. */
    CharacterEqualiser::Coefficients::Ptr makeShelf (double sampleRate, const ShelfDesign& d)
    {
        if (d.frequency >= sampleRate * 0.5)
            return makeFlat (sampleRate);

        const auto gain = static_cast<double> (std::pow (10.0f, d.gainDb * 0.05f));
        return d.shape == Shape::lowShelf
                   ? CharacterEqualiser::Coefficients::makeLowShelf (sampleRate, d.frequency, d.q, gain)
                   : CharacterEqualiser::Coefficients::makeHighShelf (sampleRate, d.frequency, d.q, gain);
    }

    int stagesOfRow (int row) noexcept
    {
        if (row == 0)
            return 0;
        return row == 2 ? 1 : 2;
    }
} // namespace

void CharacterEqualiser::design (double sampleRate)
{
    constexpr double trHighShelfShare = 0.31; // of the host rate
    constexpr double trHighShelfCeiling = 12000.0;

    const auto flat = makeFlat (sampleRate);
    for (auto& row : coefficients)
        row.fill (flat);

    const auto shelf = [&] (int row, int stage, const ShelfDesign& d) { coefficients[(size_t) row][(size_t) stage] = makeShelf (sampleRate, d); };
    using S = Shape;
    shelf (1, 0, { S::lowShelf, 21.182, 1.0, 0.6232f });
    shelf (1, 1, { S::highShelf, 12591.6, 1.0, -1.3157f });
    shelf (2, 0, { S::lowShelf, 30.0, 0.72, -0.15f });
    shelf (3, 0, { S::lowShelf, 30.0, 1.0, 0.2f });
    shelf (3, 1, { S::highShelf, 16000.0, 1.0, 0.24f });
    shelf (4, 0, { S::lowShelf, 30.0, 1.0, 0.36f });
    shelf (4, 1, { S::highShelf, 13000.0, 1.0, 0.95f });
    shelf (5, 0, { S::lowShelf, 95.0, 0.55, -0.14f });
    shelf (5, 1, { S::highShelf, std::min (trHighShelfShare * sampleRate, trHighShelfCeiling), 0.58, -0.14f });
    shelf (6, 0, { S::highShelf, 15000.0, 0.7, 0.07f });
    shelf (7, 0, { S::lowShelf, 42.0, 0.72, 1.18f });
    shelf (7, 1, { S::highShelf, 9800.0, 0.62, 2.18f });

    // Second-order coefficients before the reset, so the filters size their
    // state here and never on the audio thread.
    for (auto& channel : filters)
        for (auto& filter : channel)
        {
            filter.coefficients = flat;
            filter.reset();
        }

    selectedRow = -1;
    activeStages = 0;
}

void CharacterEqualiser::select (int k) noexcept
{
    const int row = juce::jlimit (0, numRows - 1, k);
    activeStages = k < 0 ? 0 : stagesOfRow (row);

    for (auto& channel : filters)
        for (size_t stage = 0; stage < numStages; ++stage)
        {
            channel[stage].coefficients = coefficients[(size_t) row][stage];
            channel[stage].reset();
        }

    selectedRow = row;
}

void CharacterEqualiser::apply (juce::AudioBuffer<float>& buffer, int numChannelsToProcess, int k) noexcept
{
    if (k != selectedRow)
        select (k);
    if (activeStages == 0)
        return;

    const int channels = juce::jmin (numChannelsToProcess, buffer.getNumChannels(), numChannels);
    for (int c = 0; c < channels; ++c)
    {
        auto* samples = buffer.getWritePointer (c);
        auto& stages = filters[(size_t) c];
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            auto a = static_cast<double> (samples[i]);
            for (int stage = 0; stage < activeStages; ++stage)
                a = stages[(size_t) stage].processSample (a);
            samples[i] = std::isfinite (a) ? static_cast<float> (a) : 0.0f;
        }
    }
}
} // namespace zarvek::pre
