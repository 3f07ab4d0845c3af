/*
 * Reduces the levels of a pass to one drive reading from 0 to 1, and lets published meters fall at
 * a rate that does not depend on block length. The overload that takes kernel states condenses the
 * channels to one envelope and one transformer level, then hands them to the scalar overload. That
 * one picks its scale by character and works in dB above a floor.
 */
#include "Meters.h"

#include "plugins/DadereRur/engine/dsp/characters/CharacterShaping.h"

#include <algorithm>
#include <cmath>

namespace zarvek::pre
{
namespace
{
constexpr float envelopeFloorDb = -120.0f;
// That is -15 dB, where the envelope adds nothing. Alone it reaches the knee 27 dB higher, at 12
// dB, since 0.75 x 36 = 27.
constexpr float envelopeReferenceDb = 12.0f - 27.0f;
constexpr float envelopeRangeDb = 36.0f;
/** The meter starts to rise when the combined drive passes three quarters. */
constexpr float driveKnee = 0.75f;
constexpr float driveKneeSlope = 4.0f;

constexpr float transformerFloorDb = -100.0f;
constexpr float transformerReferenceDb = 12.0f - 30.0f;
constexpr float transformerRangeDb = 24.0f;
constexpr float transformerHeadroomWeight = 0.75f;

float levelDb (float level, float floorDb) noexcept
{
    // Zero would give minus infinity, and a NaN level also fails the comparison, so both read as
    // the floor.
    return level > 0.0f ? std::max (20.0f * std::log10 (level), floorDb) : floorDb;
}
} // namespace

void decayMeter (std::atomic<float>& meter, float decay, float value, int numSamples, double sampleRate) noexcept
{
    const auto fall = static_cast<float> (std::pow (static_cast<double> (decay), numSamples / (meterDecaySeconds * sampleRate)));
    // Load and exchange are two steps, so a meter needs a single writing thread.
    meter.exchange (std::max (meter.load() * fall, value));
}

float driveMeterValue (CharacterId character, float largestEnvelope, float transformerLevel, float headroomUsed, float inputHeat) noexcept
{
    if (character == CharacterId::transformer)
    {
        const float dB = levelDb (transformerLevel, transformerFloorDb);
        // At no headroom used, a quarter of the level's curve still shows.
        return smoothStep01 ((dB - transformerReferenceDb) / transformerRangeDb)
             * (transformerHeadroomWeight * headroomUsed + (1.0f - transformerHeadroomWeight));
    }

    const float dB = levelDb (largestEnvelope, envelopeFloorDb);
    // An envelope at 3 dB gives 18 / 36 = 0.5; with 0.3 of headroom used and no heat the sum is
    // 0.8, so the curve below gets 0.2.
    const float combined = std::clamp ((dB - envelopeReferenceDb) / envelopeRangeDb + headroomUsed + inputHeat, 0.0f, 1.0f);
    return smoothStep01 ((combined - driveKnee) * driveKneeSlope);
}
} // namespace zarvek::pre

namespace zarvek::pre
{
float driveMeterValue (CharacterId character, const CharacterKernelState* states, int channels, float headroomUsed, float inputHeat) noexcept
{
    // Without channels the states are not read, as channels - 1 would index before the array.
    if (channels <= 0)
        return driveMeterValue (character, 0.0f, 0.0f, headroomUsed, inputHeat);

    float largestEnvelope = 0.0f;
    for (int c = 0; c < channels; ++c)
        largestEnvelope = std::max (largestEnvelope, states[c].envelope);
    const float transformerLevel = std::max (states[channels - 1].trLevel, states[0].trLevel);
    return driveMeterValue (character, largestEnvelope, transformerLevel, headroomUsed, inputHeat);
}
} // namespace zarvek::pre
