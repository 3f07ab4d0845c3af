#pragma once

#include "CharacterTableData.h"

#include <algorithm>
#include <array>

/** The lookup tables the character kernels read per sample. They are built
    once when the library loads and only read afterwards, from any thread. */
namespace zarvek::pre
{
/** One point of a Hermite table: the value and its slope already multiplied by
    the point spacing, so interpolation needs no further scaling. */
struct HermitePoint
{
    float value, slope;
};

/** A harmonic series sum c_j T_(j+2)(x) sampled on -1..1 in steps of 1/8192. */
struct ChebyshevShaperTable
{
    static constexpr int numPoints = 16385;
    static constexpr double pointsPerUnit = 8192.0;

    explicit ChebyshevShaperTable (const ChebyshevCoefficients& coefficients);

    std::array<HermitePoint, numPoints> points;
};

/** t^p sampled on 0..1 in steps of 1/4096. */
struct PowerCurveTable
{
    static constexpr int numPoints = 4097;
    static constexpr float pointsPerUnit = 4096.0f;

    explicit PowerCurveTable (float exponent);

    std::array<HermitePoint, numPoints> points;
    float exponent;
};

/** The saturation stage of one character: the measured constants and what the
    stage derives from them. */
struct CharacterDrive
{
    float drive, bias, asymmetryWeight;
    float norm, bias0, range;
};

inline constexpr int decibelTableSize = 2049;

/** 20 log10 (1 + i / 2048): the decibels of a float's mantissa. */
extern const std::array<float, decibelTableSize> decibelTable;
/** 10^(-0.3 i / 2048): 0 dB down to -6 dB in equal decibel steps. */
extern const std::array<float, decibelTableSize> gainTable;

/** Indexed by CharacterId. */
extern const std::array<CharacterDrive, numCharacters> characterDriveTable;

extern const ChebyshevShaperTable shaper12;
extern const ChebyshevShaperTable shaper73a;
extern const ChebyshevShaperTable shaper73b;
extern const ChebyshevShaperTable shaperP1a;
extern const ChebyshevShaperTable shaperP1b;
extern const ChebyshevShaperTable shaper25a;
extern const ChebyshevShaperTable shaper25b;
extern const ChebyshevShaperTable shaperGRa;
extern const ChebyshevShaperTable shaperGRb;
extern const ChebyshevShaperTable shaperTRa;
extern const ChebyshevShaperTable shaperTRb;

extern const PowerCurveTable powerCurve4K;
extern const PowerCurveTable powerCurve73;
extern const PowerCurveTable powerCurveP1;
extern const PowerCurveTable powerCurve25;
extern const PowerCurveTable powerCurveGRa;
extern const PowerCurveTable powerCurveGRb;

/** Cubic Hermite step between two points, f in 0..1. */
inline float hermite (const HermitePoint& p0, const HermitePoint& p1, float f) noexcept
{
    const float rise = p1.value - p0.value;
    return (((p1.slope + p0.slope - 2.0f * rise) * f + (3.0f * rise - 2.0f * p0.slope - p1.slope)) * f + p0.slope) * f
           + p0.value;
}

/** The shaper's value at x; outside -1..1 the value at the nearer end. */
inline float lookupChebyshevShaper (const ChebyshevShaperTable& table, float x) noexcept
{
    constexpr int lastStart = ChebyshevShaperTable::numPoints - 2;
    const float clamped = x < 1.0f ? (x > -1.0f ? x : -1.0f) : 1.0f; // NaN reads the end
    const double position = (static_cast<double> (clamped) + 1.0) * ChebyshevShaperTable::pointsPerUnit;
    const int index = std::min (static_cast<int> (position), lastStart);
    const auto fraction = static_cast<float> (position - index);
    return hermite (table.points[static_cast<size_t> (index)], table.points[static_cast<size_t> (index + 1)], fraction);
}

float powerCurveBelowTable (const PowerCurveTable& table, float t) noexcept;

/** t^p of the table; 0 at or below 0, 1 at or above 1. */
inline float lookupPowerCurve (const PowerCurveTable& table, float t) noexcept
{
    if (! (t > 0.0f))
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    if (t < 1.0f / PowerCurveTable::pointsPerUnit)
        return powerCurveBelowTable (table, t);

    const float position = t * PowerCurveTable::pointsPerUnit;
    const int index = static_cast<int> (position);
    return hermite (table.points[static_cast<size_t> (index)], table.points[static_cast<size_t> (index + 1)],
                    position - static_cast<float> (index));
}

/** Linear interpolation in a measured table indexed by dB (point n = n dB). */
template <size_t size>
inline float interpolateLevelTable (const std::array<float, size>& table, float x) noexcept
{
    constexpr int last = static_cast<int> (size) - 1;
    const float clamped = x > 0.0f ? std::min (x, static_cast<float> (last)) : 0.0f; // NaN reads the start
    const int index = static_cast<int> (clamped);
    const int next = std::min (index + 1, last);
    return table[static_cast<size_t> (index)]
           + (table[static_cast<size_t> (next)] - table[static_cast<size_t> (index)]) * (clamped - static_cast<float> (index));
}

inline float interpolateTable16 (const LevelTable16& table, float x) noexcept { return interpolateLevelTable (table, x); }
inline float interpolateTable48 (const LevelTable48& table, float x) noexcept { return interpolateLevelTable (table, x); }
} // namespace zarvek::pre
