#pragma once

#include "plugins/shared/dsp/StageSpec.h"

namespace zarvek::bus
{
/** Glue's "alive": a 0.071 Hz sine that sways the gain reduction, at a depth
    "busaliveamount" asks for, which it reaches at one unit per 50 ms from the
    sample the amount comes with. The sine is turned on one sample at a time
    and set again from its phase at every hop. */
class GlueOscillator
{
public:
    /** The sine's turn per sample and the depth's ramp for the rate; then reset. */
    void prepare (const StageSpec& spec) noexcept;
    /** The sine at phase 0; the depth on the amount's, without a ramp. */
    void reset() noexcept;

    /** "busaliveamount" in per cent (not a number counts as 100 %): the depth's target. */
    void setAmount (float percent) noexcept;

    /** At a hop's first sample: the sine where the hop starts. */
    void startHop (int hopLength) noexcept;

    /** One sample on: the depth steps towards its target; returns the gain it
        gives the sway (the depth, growing with the square of its excess above 1). */
    double nextDepthGain() noexcept;
    /** The sway of this sample, 0..1; then the sine turns on by one sample. */
    double takeSway() noexcept;

private:
    double sampleRate = 48000.0;
    float amountPercent = 100.0f;
    double depth = 1.0, target = 1.0, rate = 0.0, phase = 0.0;
    double sine = 0.0, cosine = 1.0;         ///< the sine at the next sample
    double stepSine = 0.0, stepCosine = 1.0; ///< one sample's turn of it
};
} // namespace zarvek::bus
