#pragma once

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
};
} // namespace zarvek::pre
