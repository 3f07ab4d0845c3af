#pragma once

#include "plugins/DadereRur/engine/dsp/kernels/CharacterKernels.h"

#include <atomic>

namespace zarvek::pre
{
/** Per-pass decay of the meters the editor polls; their time constant
    therefore follows the host's block size. */
inline constexpr float peakMeterDecay = 0.88f;
inline constexpr float activityMeterDecay = 0.9f;
inline constexpr float driveMeterDecay = 0.92f;

/** meter := max(meter x decay, value), as one atomic store. */
void decayMeter (std::atomic<float>& meter, float decay, float value) noexcept;

/** How hard the character is driven, 0..1, for the drive meter.
    largestEnvelope: the largest kernel envelope of the pass's channels;
    transformerLevel: the "TR" kernel's larger level of its first and last channel. */
float driveMeterValue (CharacterId character, float largestEnvelope, float transformerLevel, float headroomUsed, float inputHeat) noexcept;

/** The same, read from the kernel states of the pass's channels (1 or 2). */
float driveMeterValue (CharacterId character, const CharacterKernelState* states, int channels, float headroomUsed, float inputHeat) noexcept;
} // namespace zarvek::pre
