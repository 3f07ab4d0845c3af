/*
 * Applies a character's fixed shelving tilt to the audio in place. Designs for every character are
 * made ahead of time in prepare, so a change of character during processing only copies one row of
 * coefficients into plain sections. The filter states carry over from one apply call to the next
 * until a selection or a reset clears them. prepare has to run before select or apply, because the
 * coefficient pointers are null until then.
 */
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
        // The share lowers the shelf at low host rates: 12000 Hz with a share of 0.31 becomes 9920
        // Hz at 32 kHz, but stays 12000 Hz at 44.1 kHz, where the limit is 13671 Hz.
        double frequency = d.frequency;
        if (d.largestRateShare > 0.0)
            frequency = std::min (frequency, d.largestRateShare * sampleRate);
        // Even a stage that is not run gets coefficients, so select can read both stages of a row
        // without checking for null.
        if (d.shape == ShelfDesign::notRun || d.shape == ShelfDesign::flat || frequency >= sampleRate * 0.5)
            return makeFlat (sampleRate);

        // The shelf designs take a linear amplitude factor, not decibels: 1.18 dB becomes
        // 10^0.059, about 1.146.
        const auto gain = static_cast<double> (std::pow (10.0f, d.gainDb * 0.05f));
        return d.shape == ShelfDesign::lowShelf ? CharacterEqualiser::Coefficients::makeLowShelf (sampleRate, frequency, d.q, gain)
                                                : CharacterEqualiser::Coefficients::makeHighShelf (sampleRate, frequency, d.q, gain);
    }

    int stagesRun (const PreampCharacter& character) noexcept
    {
        // The count doubles as a loop bound in apply, which runs stages 0 to count - 1, so a
        // character with a single stage must have it in the first place.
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
    reset();
}

void CharacterEqualiser::reset() noexcept
{
    states = {};
    selected = -1;
    activeStages = 0;
}

void CharacterEqualiser::select (CharacterId character) noexcept
{
    const auto row = static_cast<size_t> (character);
    activeStages = stagesRun (preampCharacters[row]);
    for (size_t stage = 0; stage < numStages; ++stage)
    {
        const auto* raw = coefficients[row][stage]->getRawCoefficients(); // b0 b1 b2 a1 a2, normalised
        sections[stage] = { raw[0], raw[1], raw[2], raw[3], raw[4] };
    }
    // The old states were built up under other coefficients and do not fit the new ones.
    states = {};
    selected = static_cast<int> (character);
}

void CharacterEqualiser::apply (juce::AudioBuffer<float>& buffer, int numChannelsToProcess, CharacterId character) noexcept
{
    if (static_cast<int> (character) != selected)
        select (character);
    if (activeStages == 0)
        return;

    // The framework's second-order filter step (transposed direct form II), inline.
    const int channels = juce::jmin (numChannelsToProcess, buffer.getNumChannels(), numChannels);
    for (int c = 0; c < channels; ++c)
    {
        auto* samples = buffer.getWritePointer (c);
        // Works on a copy of the channel's states; it must be written back after the loop, or the
        // next block would not continue from this one.
        auto channelStates = states[(size_t) c];
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            auto a = static_cast<double> (samples[i]);
            for (int stage = 0; stage < activeStages; ++stage)
            {
                const auto& k = sections[(size_t) stage];
                auto& s = channelStates[(size_t) stage];
                const double output = (k.b0 * a) + s[0];
                s[0] = (k.b1 * a) - (k.a1 * output) + s[1];
                s[1] = (k.b2 * a) - (k.a2 * output);
                // The stages are in series: this output is the next stage's input.
                a = output;
            }
            samples[i] = std::isfinite (a) ? static_cast<float> (a) : 0.0f;
        }
        states[(size_t) c] = channelStates;
    }
}
} // namespace zarvek::pre
