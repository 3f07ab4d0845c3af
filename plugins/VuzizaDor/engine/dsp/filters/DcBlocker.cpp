#include "DcBlocker.h"

#include <cmath>
#include <iterator>

namespace zarvek::bus
{
namespace
{
    /** Well below the bus's lowest notes: the branch's own sound keeps its bass. */
    constexpr double cornerHz = 2.0;
} // namespace

void DcBlocker::prepare (const StageSpec& spec) noexcept
{
    // Bilinear transform of s^2 / (s^2 + sqrt 2 s + 1).
    const double k = std::tan (3.141592653589793 * cornerHz / spec.sampleRate);
    const double norm = 1.0 / (1.0 + std::sqrt (2.0) * k + k * k);
    b0 = norm;
    a1 = 2.0 * (k * k - 1.0) * norm;
    a2 = (1.0 - std::sqrt (2.0) * k + k * k) * norm;
    reset();
}

void DcBlocker::reset() noexcept
{
    std::fill (std::begin (memory), std::end (memory), Memory {});
}

float DcBlocker::process (int channel, float x) noexcept
{
    auto& m = memory[channel];
    const double in = std::isfinite (x) ? x : 0.0;
    const double y = b0 * (in - 2.0 * m.x1 + m.x2) - a1 * m.y1 - a2 * m.y2;
    m.x2 = m.x1;
    m.x1 = in;
    m.y2 = m.y1;
    m.y1 = y;
    return static_cast<float> (y);
}
} // namespace zarvek::bus
