#pragma once

#include "plugins/shared/dsp/Gain.h"
#include "plugins/shared/dsp/OnePole.h"
#include "plugins/shared/dsp/SampleBound.h"
#include "plugins/shared/dsp/Shaping.h"

#include <algorithm>
#include <cmath>

/** Conventions every stage of the bus chain keeps; each hands its result on through
    boundedSample. */
namespace zarvek::bus
{
/** A value per bus character, in the order of the "character" choice. */
struct CharacterValues
{
    float open, iron, punch;
};

/** The highest character position: PUNCH. */
inline constexpr float lastCharacterPosition = 2.0f;

/** The value at a continuous character position: OPEN at 0, IRON at 1,
    PUNCH at 2, straight lines between them. */
inline float atCharacter (const CharacterValues& values, float position) noexcept
{
    const float p = std::clamp (position, 0.0f, lastCharacterPosition);
    return p <= 1.0f ? values.open + (values.iron - values.open) * p : values.iron + (values.punch - values.iron) * (p - 1.0f);
}
} // namespace zarvek::bus
