#pragma once

#include "plugins/DadereRur/engine/dsp/kernels/CharacterKernels.h"

#include <atomic>

namespace zarvek::pre
{
/** Decays of the meters the editor polls, each per meterDecaySeconds: over a
    pass a meter falls by its decay to the power of the pass's share of that
    time, so that it falls as fast whatever passes the host's blocks make. */
inline constexpr float peakMeterDecay = 0.88f;
inline constexpr float activityMeterDecay = 0.9f;
inline constexpr float driveMeterDecay = 0.92f;
/** About a usual host block (480 samples at 48 kHz), which the decays were once per. */
inline constexpr double meterDecaySeconds = 0.01;

/** meter := max(meter x decay ^ (numSamples / (meterDecaySeconds x sampleRate)), value),
    as one atomic store: the meter after a pass of numSamples that peaked at value. */
void decayMeter (std::atomic<float>& meter, float decay, float value, int numSamples, double sampleRate) noexcept;

/** How hard the character is driven, 0..1, for the drive meter.
    largestEnvelope: the largest kernel envelope of the pass's channels;
    transformerLevel: the "TR" kernel's larger level of its first and last channel. */
float driveMeterValue (CharacterId character, float largestEnvelope, float transformerLevel, float headroomUsed, float inputHeat) noexcept;

/** The same, read from the kernel states of the pass's channels (1 or 2). */
float driveMeterValue (CharacterId character, const CharacterKernelState* states, int channels, float headroomUsed, float inputHeat) noexcept;
} // namespace zarvek::pre
