#pragma once

#include "GlueCharacter.h"
#include "plugins/shared/dsp/StageSpec.h"

namespace zarvek::bus
{
/** Glue's gain: how far the envelope lies over a threshold that falls with
    glue and its knee, turned into a reduction at the character's slope up to a
    limit, and the make-up that gives most of it back; each gain smoothed. */
class GlueGainComputer
{
public:
    /** The gain's and the make-up's one-poles for the rate; then reset. */
    void prepare (const StageSpec& spec) noexcept;
    /** Both gains at 1. */
    void reset() noexcept { gain = makeUp = 1.0f; }

    /** The reduction in dB for an envelope level in dB (0 or more). */
    static float reductionDb (float envelopeDb, const GlueCharacter& character, const GlueShape& shape, float knee) noexcept;

    /** The gain and the make-up move one sample towards a reduction in dB.
        eased: the glue's smooth step; makeUpPerKneeDb: the character's. */
    void follow (float reductionDb, float eased, float knee, float makeUpPerKneeDb) noexcept;

    float getGain() const noexcept { return gain; }
    float getMakeUp() const noexcept { return makeUp; }

private:
    float gainCoefficient = 0.0f, makeUpCoefficient = 0.0f;
    float gain = 1.0f, makeUp = 1.0f;
};
} // namespace zarvek::bus
