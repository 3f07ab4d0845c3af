#pragma once

#include "plugins/shared/dsp/StageSpec.h"

namespace zarvek::bus
{
/** "Console Breathe": a gain that dips the saturator's threshold with the
    programme's activity and the console load, at the oversampled rate. Idle
    (gain 1, nothing changes) while its depth is 0 and not ramping. */
class BreatheGainComputer
{
public:
    /** Coefficients for four times the spec's rate; then reset. */
    void prepare (const StageSpec& spec) noexcept;
    /** Envelopes at 0, the depth at its target without a ramp. */
    void reset() noexcept;

    /** A new depth (0 OFF, 0.1 SOFT, 0.35 DEEP), reached linearly over 50 ms. */
    void setDepthTarget (float depth) noexcept;
    float getDepthTarget() const noexcept { return depthTarget; }

    /** The console load of the piece, 0..1 (not a number gives 0). */
    void setLoadInput (float load) noexcept;

    /** Something to do: ramping, or a depth above 0. */
    bool isActive() const noexcept { return rampCountdown > 0 || depth > 0.0f; }

    /** The gain, 0.65..1, for one oversampled sample pair. */
    float nextGain (float left, float right) noexcept;

private:
    double attackCoef = 0.0, releaseCoef = 0.0, loadCoef = 0.0;
    double envelope = 0.0, activity = 0.0, loadSmoothed = 0.0;
    float loadInput = 0.0f;
    float depth = 0.0f, depthTarget = 0.0f, depthStep = 0.0f;
    int rampLength = 1, rampCountdown = 0;
};
} // namespace zarvek::bus
