/*
 * Builds a table of filter phases for a pair of rates and uses it to convert a mono stream. push
 * stores input in a ring and counts it; pull keeps the output time as a whole number of 1/outStep
 * input samples, whose quotient picks the window in the ring and whose remainder picks the phase.
 * inputNeeded applies the same readiness test ahead of time, and rebase shrinks both counters
 * without moving either position. Callers must pull between pushes, because push does not check
 * whether it overwrites samples still to be read.
 */
#include "RationalResampler.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <utility>

namespace zarvek
{
namespace
{
constexpr double maxRate = 1'000'000.0;

// Beyond this ratio the down-conversion filter (taps grow with the ratio) and the
// phase table become unreasonably large; the model host needs at most 16.
constexpr double maxRatio = 32.0;

// More phases than this are interpolated linearly between neighbouring rows.
constexpr std::int64_t maxExactPhases = 2048;

// Passband edge as a fraction of the lower Nyquist: wider for low output rates,
// where the audible band reaches closer to Nyquist.
constexpr double wideCutoff = 0.95;
constexpr double narrowCutoff = 11.0 / 12.0;
constexpr double wideCutoffBelowRate = 48000.0;

// Down-conversion half length: about 40 transition-band widths' worth of taps,
// scaled by the ratio (h = ceil(40 / ((1 - fc) * 12) * r)).
constexpr double transitionTaps = 40.0;
constexpr double transitionScale = 12.0;

constexpr int upConversionHalfTaps = 12;
constexpr double kaiserBeta = 8.6;
constexpr double sincEpsilon = 1.0e-12;
constexpr double pi = 3.14159265358979323846;

constexpr int besselTerms = 39;
constexpr double besselTolerance = 1.0e-16;

// Whole rates make the casts to integers and the greatest common divisor exact.
bool isWholeRate (double rate)
{
    return std::isfinite (rate) && rate >= 1.0 && rate <= maxRate && rate == std::floor (rate);
}

/** Modified Bessel function of the first kind, order 0, by its power series. */
double besselI0 (double x)
{
    const double y = x * x * 0.25;
    double sum = 1.0;
    double term = 1.0;

    for (int k = 1; k <= besselTerms; ++k)
    {
        // Each term follows from the one before, y^k / (k!)^2, so no factorial is ever formed.
        term = term * y / (static_cast<double> (k) * static_cast<double> (k));
        sum += term;

        // A term this small relative to the sum no longer changes it in double precision.
        if (sum * besselTolerance > term)
            break;
    }

    return sum;
}

double normalisedSinc (double x)
{
    // Avoids 0 / 0 at the centre, where the limit is 1.
    return std::abs (x) < sincEpsilon ? 1.0 : std::sin (pi * x) / (pi * x);
}

std::int64_t nextPowerOfTwo (std::int64_t value)
{
    std::int64_t power = 1;
    while (power < value)
        power *= 2;
    return power;
}

} // namespace

RationalResampler::RationalResampler (double inputRate, double outputRate, std::int64_t maxBlock)
{
    if (! isWholeRate (inputRate) || ! isWholeRate (outputRate))
        throw std::invalid_argument ("SRC requires positive integer sample rates up to 1 MHz");

    const double ratio = inputRate / outputRate;

    if (ratio > maxRatio || ratio < 1.0 / maxRatio)
        throw std::invalid_argument ("SRC rate ratio must lie between 1/32 and 32");

    const auto input = static_cast<std::int64_t> (inputRate);
    const auto output = static_cast<std::int64_t> (outputRate);
    // From 44100 to 48000 the divisor is 300, giving inStep 147 and outStep 160: each output moves
    // 147/160 of an input sample on.
    const std::int64_t divisor = std::gcd (input, output);
    inStep = input / divisor;
    outStep = output / divisor;

    const double passband = outputRate < wideCutoffBelowRate ? wideCutoff : narrowCutoff;
    const bool convertingDown = ratio > 1.0;

    double cutoff = 1.0;
    if (convertingDown)
    {
        // From 48000 to 44100 the passband is 0.95 and the ratio 1.0884, so 66.67 * 1.0884 = 72.56
        // rounds up to 73, and there are 146 taps.
        halfTaps = static_cast<int> (std::ceil (transitionTaps / ((1.0 - passband) * transitionScale) * ratio));
        cutoff = passband / ratio;
    }
    else
    {
        halfTaps = upConversionHalfTaps;
    }

    taps = 2 * halfTaps;
    // An outStep of 160 gets one row per remainder. From 48000 to 44101 nothing cancels, so
    // outStep is 44101 and 2048 interpolated phases are used.
    exactPhases = outStep <= maxExactPhases;
    phaseCount = static_cast<int> (std::min (outStep, maxExactPhases));

    // The table depends only on the two rates: converters of the same rates share one.
    static std::mutex tablesMutex;
    static std::map<std::pair<std::int64_t, std::int64_t>, std::weak_ptr<const std::vector<float>>> tables;
    const std::lock_guard<std::mutex> lock (tablesMutex);
    // Keyed by the full rates, not the reduced ratio: 96000 to 48000 and 48000 to 24000 are both
    // 2:1 but use different passbands. The map holds weak pointers, so a table is freed with its
    // last converter. The lock stays held during the build, so two threads cannot build the same
    // table twice.
    auto& shared = tables[{ input, output }];
    coefficients = shared.lock();
    if (coefficients == nullptr)
    {
        // buildTable reads halfTaps, taps, phaseCount and exactPhases, so these must be set before
        // this point.
        coefficients = std::make_shared<const std::vector<float>> (buildTable (cutoff, convertingDown));
        shared = coefficients;
    }

    // Room for one block plus the filter's reach, rounded up so that masking can replace modulo. A
    // block of 512 with 12 half taps needs 568 and gets 1024.
    ringSize = nextPowerOfTwo (std::max<std::int64_t> (0, maxBlock) + 4 * static_cast<std::int64_t> (halfTaps) + 8);
    ring.assign (static_cast<std::size_t> (2 * ringSize), 0.0f);
}

std::vector<float> RationalResampler::buildTable (double cutoff, bool kaiserWindow) const
{
    const int rows = getPhaseRows();
    std::vector<float> table (static_cast<std::size_t> (rows) * static_cast<std::size_t> (taps), 0.0f);

    const double h = halfTaps;
    const auto hSquared = static_cast<double> (static_cast<std::int64_t> (halfTaps) * halfTaps);
    const double kaiserNorm = besselI0 (kaiserBeta);

    for (int row = 0; row < rows; ++row)
    {
        // With interpolation there is one extra row, where frac is 1, so that the last phase also
        // has a right-hand neighbour.
        const double frac = static_cast<double> (row) / static_cast<double> (phaseCount);
        float* phase = table.data() + static_cast<std::size_t> (row) * static_cast<std::size_t> (taps);
        double sum = 0.0;

        for (int j = 0; j < taps; ++j)
        {
            // Distance from tap j to the output point in input samples. Tap halfTaps - 1 is the
            // input sample at or just before that point, at x = -frac.
            const double x = static_cast<double> (j - halfTaps + 1) - frac;
            // The window ends at h; in row 0 the last tap falls exactly there and stays zero.
            if (std::abs (x) >= h)
                continue;

            const double window = kaiserWindow
                                      ? besselI0 (kaiserBeta * std::sqrt (std::max (0.0, 1.0 - x * x / hSquared))) / kaiserNorm
                                      : normalisedSinc (x / h);

            phase[j] = static_cast<float> (normalisedSinc (x * cutoff) * cutoff * window);
            sum += static_cast<double> (phase[j]);
        }

        // Unity gain at DC for every phase: a constant stays exactly that constant.
        for (int j = 0; j < taps; ++j)
            phase[j] = static_cast<float> (static_cast<double> (phase[j]) / sum);
    }
    return table;
}

void RationalResampler::reset() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    writeIndex = 0;
    inputCount = 0;
    timeAccumulator = 0;
}

void RationalResampler::push (const float* const* input, std::int64_t count) noexcept
{
    if (count <= 0)
        return;

    const float* source = input[0];
    std::int64_t remaining = count;

    while (remaining > 0)
    {
        // Every sample is stored twice, ringSize apart, so a window starting anywhere in the first
        // copy is contiguous. In a ring of 1024 with writeIndex 1000, 100 samples go in as 24 and
        // then 76 from the start.
        const std::int64_t run = std::min (remaining, ringSize - writeIndex);
        std::copy (source, source + run, ring.begin() + writeIndex);
        std::copy (source, source + run, ring.begin() + writeIndex + ringSize);
        writeIndex = (writeIndex + run) & (ringSize - 1);
        source += run;
        remaining -= run;
    }

    inputCount += count;
}

std::int64_t RationalResampler::pull (float* const* output, std::int64_t count) noexcept
{
    // A power-of-two mask is a true modulo for negative positions too: the first
    // outputs start their window before input sample 0, in the ring's silent end.
    const std::int64_t ringMask = ringSize - 1;
    float* destination = output[0];
    std::int64_t written = 0;

    for (; written < count; ++written)
    {
        const std::int64_t base = timeAccumulator / outStep;
        const std::int64_t remainder = timeAccumulator % outStep;

        // The window's last sample is base + halfTaps, which must already have been pushed.
        // Stopping here leaves the time unchanged, so the next pull resumes at this output.
        if (base + halfTaps + 1 > inputCount)
            break;

        // For the first output with 12 half taps the start is -11, which a ring of 1024 masks to
        // 1013.
        const float* window = ring.data() + ((base - halfTaps + 1) & ringMask);
        float y;

        if (exactPhases)
        {
            y = dotProduct (getPhase (static_cast<int> (remainder)), window, taps);
        }
        else
        {
            // Scales the remainder to the table: 22050 of 44101 lands at 1023.977, so row 1023 is
            // blended 97.7 percent towards row 1024. The remainder is below outStep, so row + 1
            // exists.
            const double position = static_cast<double> (phaseCount) * static_cast<double> (remainder) / static_cast<double> (outStep);
            const int row = static_cast<int> (position);
            const auto fraction = static_cast<float> (position - row);
            const float y0 = dotProduct (getPhase (row), window, taps);
            const float y1 = dotProduct (getPhase (row + 1), window, taps);
            y = (y1 - y0) * fraction + y0;
        }

        destination[written] = y;
        timeAccumulator += inStep;
    }

    return written;
}

std::int64_t RationalResampler::inputNeeded (std::int64_t count) const noexcept
{
    if (count <= 0)
        return 0;

    // Finds the window end of the last requested output. Freshly reset with 12 half taps, one
    // output needs samples 0 to 12, so missing is 12 and the answer 13.
    const std::int64_t missing = ((count - 1) * inStep + timeAccumulator) / outStep + halfTaps - inputCount;
    return missing >= 0 ? missing + 1 : 0;
}

void RationalResampler::rebase() noexcept
{
    if (inputCount <= 4 * ringSize)
        return;

    // Whole rings leave the masked read position and the phase remainder unchanged, so writeIndex
    // needs no adjustment. With a ring of 1024 and 5000 counted, the shift is 2048 and 2952
    // remain; keeping at least two rings stops the time from going negative.
    const std::int64_t shift = ringSize * (inputCount / ringSize - 2);
    inputCount -= shift;
    timeAccumulator -= shift * outStep;
}
} // namespace zarvek
