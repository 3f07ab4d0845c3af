#include "CharacterEqualiser.h"

#include <cmath>

namespace zarvek::pre
{
namespace
{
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
    CharacterEqualiser::Coefficients::Ptr makeStage (double sampleRate, const ShelfDesign& d)
    {
        double frequency = d.frequency;
        if (d.largestRateShare > 0.0)
            frequency = std::min (frequency, d.largestRateShare * sampleRate);
        if (d.shape == ShelfDesign::notRun || d.shape == ShelfDesign::flat || frequency >= sampleRate * 0.5)
            return makeFlat (sampleRate);

        const auto gain = static_cast<double> (std::pow (10.0f, d.gainDb * 0.05f));
        return d.shape == ShelfDesign::lowShelf ? CharacterEqualiser::Coefficients::makeLowShelf (sampleRate, frequency, d.q, gain)
                                                : CharacterEqualiser::Coefficients::makeHighShelf (sampleRate, frequency, d.q, gain);
    }

    int stagesRun (const PreampCharacter& character) noexcept
    {
        int stages = 0;
        for (const auto& stage : character.equaliser)
            if (stage.shape != ShelfDesign::notRun)
                ++stages;
        return stages;
    }
} // namespace

void CharacterEqualiser::prepare (const StageSpec& spec)
{
    for (size_t character = 0; character < preampCharacters.size(); ++character)
        for (size_t stage = 0; stage < numStages; ++stage)
            coefficients[character][stage] = makeStage (spec.sampleRate, preampCharacters[character].equaliser[stage]);

    // Second-order coefficients before the first reset, so the filters size
    // their state here and never on the audio thread.
    const auto flat = makeFlat (spec.sampleRate);
    for (auto& channel : filters)
        for (auto& filter : channel)
            filter.coefficients = flat;
    reset();
}

void CharacterEqualiser::reset() noexcept
{
    for (auto& channel : filters)
        for (auto& filter : channel)
            filter.reset();
    selected = -1;
    activeStages = 0;
}

void CharacterEqualiser::select (CharacterId character) noexcept
{
    const auto row = static_cast<size_t> (character);
    activeStages = stagesRun (preampCharacters[row]);

    for (auto& channel : filters)
        for (size_t stage = 0; stage < numStages; ++stage)
        {
            channel[stage].coefficients = coefficients[row][stage];
            channel[stage].reset();
        }

    selected = static_cast<int> (character);
}

void CharacterEqualiser::apply (juce::AudioBuffer<float>& buffer, int numChannelsToProcess, CharacterId character) noexcept
{
    if (static_cast<int> (character) != selected)
        select (character);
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
