/*
 * Mixes a dry sample with its tanh branch: Mix::at turns glue and knee into weights, and finish
 * rescales the branch, filters its offset and applies them.
 */
#include "GlueBlend.h"

#include <algorithm>
#include <cmath>

namespace zarvek::bus
{
namespace
{
    constexpr float blendPerGlue = 0.58f, blendPerKnee = 0.52f, largestBlend = 1.1f;
    constexpr float blendNormalisation = 0.38f;
    constexpr float wetPerKnee = 0.72f;
    constexpr float smallestDriveTanh = 0.001f;
} // namespace

GlueBlend::Mix GlueBlend::Mix::at (float eased, float knee) noexcept
{
    const float blend = std::min (blendPerGlue * eased + blendPerKnee * knee, largestBlend);
    // norm offsets the level the added branch brings: eased and knee at 1 give blend 1.1 and norm
    // about 0.705.
    return { blend, 1.0f / (1.0f + blendNormalisation * blend), wetPerKnee * knee };
}

float GlueBlend::Mix::of (float x, float y) const noexcept
{
    const float a = (y * blend + x) * norm;
    return a + (y - a) * wet;
}

float GlueBlend::finish (int channel, float x, float branchTanh, float driveTanh, const Mix& mix) noexcept
{
    const float y = offsetFilter.process (channel, branchTanh / std::max (driveTanh, smallestDriveTanh));
    return boundedSample (mix.of (x, y));
}
} // namespace zarvek::bus
