#pragma once

#include "PieceContext.h"
#include "plugins/shared/dsp/PieceSmoother.h"
#include "plugins/shared/dsp/StageSpec.h"

namespace zarvek::bus
{
class ChainParameters;

/** The controls more than one stage hears, each smoothed here once and handed
    on as its course over each control step: "drive" (the drive blend and the
    saturator), the effective console load E from "load" and the programme
    (the saturator and alive), and the character position from "character"
    (the saturator and the glue). */
class ChainControls
{
public:
    /** Ramp lengths for the rate; then reset. */
    void prepare (const StageSpec& spec) noexcept;
    /** Every control at its target, E as with an empty programme. */
    void reset() noexcept;

    void follow (const ChainParameters& parameters) noexcept;

    /** At a hop's first sample: the programme mix as it stood before this
        hop's analysis window closes, which E reaches at the hop's end. */
    void startHop (float programMix) noexcept;

    /** At the first sample of a step of the context's hop: the courses over
        the step into the context. */
    void advance (int step, PieceContext& context) noexcept;

private:
    float effectiveLoadFor (float load, float programMix) const noexcept;

    PieceSmoother drive, load;
    float loadTarget = 0.0f;
    float character = 0.0f;
    float characterPosition = 0.0f;
    float effectiveLoad = 0.0f;
    float programmeFrom = 0.0f, programmeTo = 0.0f; ///< the programme mix at the last hop's start and at this one's
    double sampleRate = 48000.0;
};
} // namespace zarvek::bus
