/*
 * Tests the character equaliser from two sides: the filter designs that prepare() computes for a
 * sample rate, read back through getCoefficients(), and the audio that apply() runs through them.
 * The designs are judged by magnitude and pole radius without any signal, the audio by exact or
 * bounded output. apply() takes the character with each call and keeps filter state from block to
 * block until the character changes, so a test that feeds several blocks relies on naming the same
 * character each time.
 */
#include "plugins/DadereRur/engine/dsp/filters/CharacterEqualiser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>

namespace
{
using zarvek::pre::CharacterEqualiser;
using zarvek::pre::CharacterId;
using zarvek::pre::characterAt;
using zarvek::pre::characterOf;
using zarvek::pre::numCharacters;

/** Magnitude in dB of one biquad at a frequency. */
double responseDb (const CharacterEqualiser::Coefficients& c, double sampleRate, double frequency)
{
    // The frequency must not exceed half the sample rate, the limit the framework sets for this
    // call; the cases below choose their rates to suit.
    return 20.0 * std::log10 (c.getMagnitudeForFrequency (frequency, sampleRate));
}

/** The largest pole radius of a normalised biquad 1 + a1 z^-1 + a2 z^-2. */
double largestPoleRadius (const CharacterEqualiser::Coefficients& c)
{
    // This layout holds for second-order designs; a first-order one would have fewer values and
    // put a1 elsewhere.
    const auto* raw = c.getRawCoefficients(); // b0 b1 b2 a1 a2, normalised
    // The poles solve z^2 + a1 z + a2 = 0. Complex numbers let a negative discriminant give the
    // conjugate pair, where a real square root would give NaN.
    const std::complex<double> a1 (raw[3]), a2 (raw[4]);
    const auto root = std::sqrt (a1 * a1 - 4.0 * a2);
    return std::max (std::abs ((-a1 + root) * 0.5), std::abs ((-a1 - root) * 0.5));
}

juce::AudioBuffer<float> noiseBuffer (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    // The fixed seed makes each call of the same size return the same noise, between -0.5 and 0.5,
    // so results repeat from run to run.
    juce::Random random (3);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);
    return buffer;
}

TEST (CharacterEqualiser, CharactersRunTheirStagesAndTwelvePassesUnchanged)
{
    CharacterEqualiser eq;
    eq.prepare ({ 48000.0 });

    // By "model" choice: "12" none, "P1" one, every other character two.
    const int expectedStages[] = { 0, 2, 2, 1, 2, 2, 2, 2 };
    for (int index = 0; index < numCharacters; ++index)
    {
        // Selecting is enough to settle the number of stages; no audio has to pass first.
        eq.select (characterAt (index));
        EXPECT_EQ (eq.getActiveStages(), expectedStages[index]) << characterOf (characterAt (index)).label;
    }

    // The loop above leaves the last character selected, so this also checks that apply() goes by
    // its own argument.
    auto buffer = noiseBuffer (2, 512);
    const auto original = buffer;
    eq.apply (buffer, 2, CharacterId::discrete12);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (buffer.getReadPointer (c), original.getReadPointer (c), 512 * sizeof (float)), 0);
}

// One point on one shelf: stage is the place in the character's chain, and the response is that of
// this stage alone, not of the chain.
struct ShelfCase
{
    CharacterId character;
    int stage;
    double frequency, expectedDb, toleranceDb;
};

TEST (CharacterEqualiser, ShelvesGiveTheirGainsAtTheBandEdges)
{
    // At 96 kHz the measuring points of 40 and 45 kHz stay below Nyquist (48 kHz), far enough up
    // for the high shelves to come near their full gain.
    constexpr double rate = 96000.0;
    CharacterEqualiser eq;
    eq.prepare ({ rate });

    const ShelfCase cases[] = {
        { CharacterId::classA73, 0, 2.0, 0.6232, 0.01 },   { CharacterId::classA73, 1, 40000.0, -1.3157, 0.05 },
        { CharacterId::pureOne, 0, 2.0, -0.15, 0.01 },     { CharacterId::vintage25, 1, 45000.0, 0.24, 0.02 },
        { CharacterId::graphiteRack, 1, 45000.0, 0.95, 0.05 }, { CharacterId::redChannel, 0, 45000.0, 0.07, 0.01 },
        { CharacterId::console4K, 0, 2.0, 1.18, 0.02 },    { CharacterId::console4K, 1, 45000.0, 2.18, 0.1 },
        { CharacterId::transformer, 0, 2.0, -0.14, 0.01 },
        // Each shelf's far side stays flat.
        { CharacterId::console4K, 0, 10000.0, 0.0, 0.01 }, { CharacterId::console4K, 1, 50.0, 0.0, 0.01 },
        // RED's second stage is the flat design.
        { CharacterId::redChannel, 1, 1000.0, 0.0, 1.0e-9 }, { CharacterId::redChannel, 1, 20000.0, 0.0, 1.0e-9 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (responseDb (eq.getCoefficients (c.character, c.stage), rate, c.frequency), c.expectedDb, c.toleranceDb)
            << characterOf (c.character).label << " stage " << c.stage << " at " << c.frequency;
}

TEST (CharacterEqualiser, TransformerHighShelfFollowsLowHostRates)
{
    // At 32 kHz the shelf sits at 0.31 x 32000 = 9920 Hz: half its gain there.
    CharacterEqualiser eq;
    eq.prepare ({ 32000.0 });
    EXPECT_NEAR (responseDb (eq.getCoefficients (CharacterId::transformer, 1), 32000.0, 9920.0), -0.07, 0.01);

    // Preparing again replaces the designs. Here 0.31 x 44100 = 13671 Hz would lie above 12 kHz,
    // and half the gain is found at 12 kHz: the shelf follows the rate only while that puts it
    // lower.
    eq.prepare ({ 44100.0 });
    EXPECT_NEAR (responseDb (eq.getCoefficients (CharacterId::transformer, 1), 44100.0, 12000.0), -0.07, 0.01);
}

TEST (CharacterEqualiser, ShelvesAboveNyquistAtLowHostRatesStayStable)
{
    // At 8 kHz Nyquist is 4 kHz, well below the 12 kHz where the high shelf above would sit. The
    // pole test covers both stages of each character, also those the character does not run.
    for (const double rate : { 8000.0, 11025.0, 16000.0, 22050.0, 24000.0, 32000.0, 44100.0, 768000.0 })
    {
        CharacterEqualiser eq;
        eq.prepare ({ rate });
        for (int index = 0; index < numCharacters; ++index)
            for (int stage = 0; stage < CharacterEqualiser::numStages; ++stage)
                EXPECT_LT (largestPoleRadius (eq.getCoefficients (characterAt (index), stage)), 1.0) << rate << " character " << index
                                                                                                      << " stage " << stage;

        // And nothing grows over two seconds of loud noise.
        for (int index = 0; index < numCharacters; ++index)
        {
            float largest = 0.0f;
            // Whole blocks only: at 8 kHz 16000 / 512 gives 31. The filter state carries on
            // through them, so slow growth would add up.
            for (int block = 0; block < static_cast<int> (rate) * 2 / 512; ++block)
            {
                auto buffer = noiseBuffer (2, 512);
                eq.apply (buffer, 2, characterAt (index));
                largest = std::max (largest, buffer.getMagnitude (0, 512));
            }
            // The noise peaks at 0.5, so the limit leaves room for a fourfold rise, far more than
            // shelves of about 2 dB need.
            EXPECT_LT (largest, 2.0f) << rate << " character " << index;
        }
    }
}

TEST (CharacterEqualiser, ChangingCharacterRestartsFromClearedState)
{
    CharacterEqualiser eq;
    eq.prepare ({ 48000.0 });

    // Loud noise leaves the filters of "73" with state that would ring on into the next block.
    auto loud = noiseBuffer (2, 256);
    eq.apply (loud, 2, CharacterId::classA73);

    // After a change to "4K" and back to "73", the response to silence is silence.
    juce::AudioBuffer<float> silence (2, 256);
    silence.clear();
    eq.apply (silence, 2, CharacterId::console4K);
    // The buffer is still silent after "4K", so anything but exact zero here would be old state of
    // "73" coming back.
    eq.apply (silence, 2, CharacterId::classA73);
    EXPECT_EQ (eq.getSelected(), static_cast<int> (CharacterId::classA73));
    EXPECT_EQ (silence.getMagnitude (0, 256), 0.0f);
}

TEST (CharacterEqualiser, NonFiniteOutputBecomesZero)
{
    CharacterEqualiser eq;
    eq.prepare ({ 48000.0 });
    juce::AudioBuffer<float> buffer (1, 4);
    buffer.clear();
    buffer.setSample (0, 1, std::numeric_limits<float>::infinity());
    eq.apply (buffer, 1, CharacterId::console4K);
    // The samples after the infinity matter as much as the one that carries it: kept in the
    // filter's state, it would spread to them as infinity or NaN.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (std::isfinite (buffer.getSample (0, i)));
    EXPECT_EQ (buffer.getSample (0, 1), 0.0f);
}

/** Each character's stages run the framework's second-order filter step, bit
    for bit: against juce::dsp::IIR::Filter on the same designs. */
TEST (CharacterEqualiser, RunsTheFrameworksFilterStep)
{
    constexpr double rate = 44100.0;
    CharacterEqualiser eq;
    eq.prepare ({ rate });
    const int stagesRun[] = { 0, 2, 2, 1, 2, 2, 2, 2 };
    for (int index = 0; index < numCharacters; ++index)
    {
        // Each character gets new reference filters at rest, which matches apply() clearing its
        // state on a change of character.
        const auto character = characterAt (index);
        std::array<juce::dsp::IIR::Filter<double>, CharacterEqualiser::numStages> reference;
        // The filter's reference-counted pointer takes over the new object and frees it. It is a
        // copy, so the reference filters share no design object with the equaliser.
        for (int stage = 0; stage < CharacterEqualiser::numStages; ++stage)
            reference[(size_t) stage].coefficients = new CharacterEqualiser::Coefficients (eq.getCoefficients (character, stage));

        // Several blocks in a row show that the state survives the block boundaries.
        for (int block = 0; block < 4; ++block)
        {
            auto buffer = noiseBuffer (1, 512);
            const auto input = buffer;
            eq.apply (buffer, 1, character);
            for (int i = 0; i < 512; ++i)
            {
                // The value stays in double precision from stage to stage and is rounded to float
                // once at the end; rounding in between would break the exact comparison.
                double a = input.getSample (0, i);
                for (int stage = 0; stage < stagesRun[index]; ++stage)
                    a = reference[(size_t) stage].processSample (a);
                ASSERT_EQ (buffer.getSample (0, i), static_cast<float> (a)) << characterOf (character).label << " sample " << i;
            }
        }
    }
}
} // namespace
