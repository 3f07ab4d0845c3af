#pragma once

// A piece context for driving one BUS stage from a test.

#include "plugins/VuzizaDor/engine/dsp/pass/PieceContext.h"

namespace zarvek::test
{
/** The chain's controls standing still at the given values. */
struct SteadyPiece
{
    float drive = 0.0f;
    float effectiveLoad = 0.0f;
    float character = 0.0f;
    float consoleLoad = 0.0f;
    int quality = 1;
    bool offline = false;

    operator bus::PieceContext() const noexcept
    {
        bus::PieceContext context;
        context.drive = bus::HopCourse::throughout (PieceRamp::steady (drive));
        context.effectiveLoad = bus::HopCourse::throughout (PieceRamp::steady (effectiveLoad));
        context.character = bus::HopCourse::throughout (PieceRamp::steady (character));
        context.consoleLoad = consoleLoad;
        context.quality = quality;
        context.offline = offline;
        return context;
    }
};
} // namespace zarvek::test
