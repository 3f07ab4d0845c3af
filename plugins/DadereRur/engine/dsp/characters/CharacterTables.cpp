/*
 * Expands the measured constants into lookup tables once, during static initialisation, so that
 * the per-sample code can index and interpolate in place of most logarithms, powers and series.
 * The builders read only constexpr data and do not depend on each other's results. Static
 * initialisers in other source files must not read these tables, as they may run first. Shaper and
 * power tables hold a value and a slope at each point.
 */
#include "CharacterTables.h"

#include <cmath>

namespace zarvek::pre
{
namespace
{
    // One step fewer than points, so the last entry lies exactly on the end of the range and
    // interpolation always has a right neighbour.
    constexpr int decibelSteps = decibelTableSize - 1;
    /** The gain table spans 0 to -6 dB, i.e. a factor 10^-0.3. */
    constexpr double gainTableSpanExponent = -0.3;
    // Keeps the two divisors of characterSaturate away from 0 for a very small drive.
    constexpr float smallestNorm = 0.001f;

    std::array<float, decibelTableSize> buildDecibelTable()
    {
        std::array<float, decibelTableSize> table {};
        // Covers magnitudes 1 to 2: the middle entry is 20 log10 (1.5) = 3.52 dB and the last 6.02
        // dB, which joins the next octave in fastGainToDb without a jump.
        for (int i = 0; i < decibelTableSize; ++i)
            table[static_cast<size_t> (i)] = static_cast<float> (20.0 * std::log10 (1.0 + i / static_cast<double> (decibelSteps)));
        return table;
    }

    std::array<float, decibelTableSize> buildGainTable()
    {
        std::array<float, decibelTableSize> table {};
        // The middle entry is 10^-0.15 = 0.708, the last 0.501.
        for (int i = 0; i < decibelTableSize; ++i)
            table[static_cast<size_t> (i)] = static_cast<float> (std::pow (10.0, gainTableSpanExponent * i / decibelSteps));
        return table;
    }

    std::array<CharacterDrive, numCharacters> buildCharacterDriveTable()
    {
        std::array<CharacterDrive, numCharacters> table {};
        for (size_t character = 0; character < table.size(); ++character)
        {
            const auto& c = characterDriveConstants[character];
            // Bias and range make the biased tanh pass through 0 at x = 0 and 1 at x = 1. For
            // drive 2.8 and bias 0.02, bias0 is tanh (0.056) = 0.056 and the range 0.993 - 0.056 =
            // 0.937.
            const float biasProduct = c.drive * c.bias;
            const float topProduct = c.drive * (1.0f + c.bias);
            const float bias0 = std::tanh (biasProduct);
            table[character] = { c.drive,
                         c.bias,
                         c.asymmetryWeight,
                         std::max (std::tanh (c.drive), smallestNorm),
                         bias0,
                         std::max (std::tanh (topProduct) - bias0, smallestNorm) };
        }
        return table;
    }
} // namespace

ChebyshevShaperTable::ChebyshevShaperTable (const ChebyshevCoefficients& coefficients)
{
    // T_n and T'_n by their recurrences, from n = 1 upwards, in double precision.
    for (int i = 0; i < numPoints; ++i)
    {
        const double x = i / pointsPerUnit - 1.0;
        // Starts from T_0 = 1 and T_1 = x with slopes 0 and 1. At x = 0.5 the first round gives
        // T_2 = 2 x 0.5 x 0.5 - 1 = -0.5 and slope 1 + 1 - 0 = 2.
        double previous = 1.0, current = x;
        double previousSlope = 0.0, currentSlope = 1.0;
        double value = 0.0, slope = 0.0;

        for (int n = 1; n <= static_cast<int> (coefficients.size()); ++n)
        {
            const double next = 2.0 * x * current - previous;
            // Needs current and currentSlope of the same order, so it has to come before the shift
            // below.
            const double nextSlope = 2.0 * current + 2.0 * x * currentSlope - previousSlope;
            previous = current;
            current = next;
            previousSlope = currentSlope;
            currentSlope = nextSlope;

            // current is now T_(n+1); the series starts at T_2 with c0.
            const double c = coefficients[static_cast<size_t> (n - 1)];
            value += c * current;
            slope += c * currentSlope;
        }

        // The slope is stored per table step, not per unit of x.
        points[static_cast<size_t> (i)] = { static_cast<float> (value), static_cast<float> (slope / pointsPerUnit) };
    }
}

PowerCurveTable::PowerCurveTable (float p) : exponent (p)
{
    for (int i = 0; i < numPoints; ++i)
    {
        const double t = i / static_cast<double> (pointsPerUnit);
        const double value = std::pow (t, static_cast<double> (p));
        // Also per table step; at t = 0 it is finite only for exponents of at least 1.
        const double slope = p * std::pow (t, p - 1.0) / pointsPerUnit;
        points[static_cast<size_t> (i)] = { static_cast<float> (value), static_cast<float> (slope) };
    }
}

float powerCurveBelowTable (const PowerCurveTable& table, float t) noexcept
{
    // Computes the power directly, which is why the table keeps its exponent beside the points.
    return std::pow (t, table.exponent);
}

const std::array<float, decibelTableSize> decibelTable = buildDecibelTable();
const std::array<float, decibelTableSize> gainTable = buildGainTable();
const std::array<CharacterDrive, numCharacters> characterDriveTable = buildCharacterDriveTable();

const ChebyshevShaperTable shaper12 { shaper12Coefficients };
const ChebyshevShaperTable shaper73a { shaper73aCoefficients };
const ChebyshevShaperTable shaper73b { shaper73bCoefficients };
const ChebyshevShaperTable shaperP1a { shaperP1aCoefficients };
const ChebyshevShaperTable shaperP1b { shaperP1bCoefficients };
const ChebyshevShaperTable shaper25a { shaper25aCoefficients };
const ChebyshevShaperTable shaper25b { shaper25bCoefficients };
const ChebyshevShaperTable shaperGRa { shaperGRaCoefficients };
const ChebyshevShaperTable shaperGRb { shaperGRbCoefficients };
const ChebyshevShaperTable shaperTRa { shaperTRaCoefficients };
const ChebyshevShaperTable shaperTRb { shaperTRbCoefficients };

const PowerCurveTable powerCurve4K { powerCurve4KExponent };
const PowerCurveTable powerCurve73 { powerCurve73Exponent };
const PowerCurveTable powerCurveP1 { powerCurveP1Exponent };
const PowerCurveTable powerCurve25 { powerCurve25Exponent };
const PowerCurveTable powerCurveGRa { powerCurveGRaExponent };
const PowerCurveTable powerCurveGRb { powerCurveGRbExponent };
} // namespace zarvek::pre
