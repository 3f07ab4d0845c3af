#pragma once

#include "GlueCharacter.h"
#include "plugins/VuzizaDor/engine/dsp/filters/DcBlocker.h"
#include "plugins/shared/dsp/StageSpec.h"

namespace zarvek::bus
{
/** Glue's sound: the programme at glue's gain inside a soft tanh, the offset
    the tanh makes of an uneven wave taken off, mixed in parallel with the
    programme as it came. */
class GlueBlend
{
public:
    /** How much of the tanh branch is heard at one glue value. */
    struct Mix
    {
        float blend, norm, wet;

        /** eased: the glue's smooth step; knee: its knee amount. */
        static Mix at (float eased, float knee) noexcept;
        /** The programme x and the tanh branch y, mixed. */
        float of (float x, float y) const noexcept;
    };

    void prepare (const StageSpec& spec) noexcept { offsetFilter.prepare (spec); }
    void reset() noexcept { offsetFilter.reset(); }

    /** What the branch's tanh takes for sample x at the gain (the tanh runs
        over a block of these apart, in vectors). */
    static float tanhInput (float x, float gain, const GlueShape& shape) noexcept { return x * gain * shape.drive; }

    /** Sample x of a channel with its branch's tanh (of tanhInput) scaled,
        freed of its offset and mixed; bounded. driveTanh: the shape's. */
    float finish (int channel, float x, float branchTanh, float driveTanh, const Mix& mix) noexcept;

private:
    DcBlocker offsetFilter;
};
} // namespace zarvek::bus
