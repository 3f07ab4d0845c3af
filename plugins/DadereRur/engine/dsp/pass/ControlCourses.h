#pragma once

#include "CharacterPush.h"
#include "plugins/shared/dsp/PieceRamp.h"

namespace zarvek::pre
{
/** The courses over one pass of the controls more than one stage hears. */
struct ControlCourses
{
    /** From "headroom": 0 with the most headroom (24 dB), 1 with none. */
    PieceRamp headroomUsed;
    PieceRamp texture; ///< percent
    PieceRamp mix;     ///< 0..1
    /** From "input": 0 up to +12 dB, rising smoothly to 0.2 at +24 dB. */
    PieceRamp inputHeat;

    /** How hard the user pushes the character: the headroom used and the input's heat. */
    CharacterPush push() const noexcept { return { headroomUsed, inputHeat }; }
};
} // namespace zarvek::pre
