#pragma once

#include "plugins/shared/dsp/PieceRamp.h"

namespace zarvek::pre
{
/** How hard the user pushes the character over a pass, as the stages read it:
    each value's course from where the last pass ended to where this one ends.
    (The character drive of CharacterTables.h is the kernels' own constant.) */
struct CharacterPush
{
    /** From "headroom": 0 with the most headroom (24 dB), 1 with none. */
    PieceRamp headroomUsed;
    /** From "input": 0 up to +12 dB, rising smoothly to 0.2 at +24 dB. */
    PieceRamp inputHeat;

    bool isSteady() const noexcept { return headroomUsed.isSteady() && inputHeat.isSteady(); }
};
} // namespace zarvek::pre
