#pragma once

#include "plugins/shared/dsp/StageSpec.h"

namespace zarvek::bus
{
/** Takes the offset a stage's nonlinear branch makes (a biased curve, a model,
    a tanh of an uneven wave) off that branch only, so the bus carries no DC
    while the dry path and every setting that leaves the branch out stay exact:
    a second-order Butterworth high-pass at 2 Hz per channel, in double
    precision (its poles sit within 1e-4 of the unit circle). Non-finite input
    counts as silence, so no sample can poison its memory. */
class DcBlocker
{
public:
    static constexpr int maxChannels = 2;

    /** Coefficients for the rate; then reset. */
    void prepare (const StageSpec& spec) noexcept;
    /** Memory silent. */
    void reset() noexcept;

    float process (int channel, float x) noexcept;

private:
    struct Memory
    {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };

    double b0 = 1.0, a1 = 0.0, a2 = 0.0; ///< b1 = -2 b0, b2 = b0 for a high-pass
    Memory memory[maxChannels];
};
} // namespace zarvek::bus
