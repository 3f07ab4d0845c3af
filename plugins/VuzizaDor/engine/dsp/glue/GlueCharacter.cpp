#include "GlueCharacter.h"

#include <cmath>

namespace zarvek::bus
{
namespace
{
    constexpr float drivePerGlue = 1.15f;
} // namespace

const GlueTables glueTables {
    { 0.01f, 0.006f, 0.0015f },  // attack time (s)
    { 0.28f, 0.18f, 0.1f },      // release time (s)
    { -20.0f, -22.0f, -18.0f },  // threshold base (dB)
    { 11.0f, 14.0f, 10.0f },     // limit factor on glue^0.9 (dB)
    { 7.0f, 8.0f, 6.0f },        // limit factor on the knee amount (dB)
    { 0.62f, 0.72f, 0.56f },     // slope (dB of reduction per dB over)
    { 1.0f, 1.2f, 0.9f },        // make-up on the knee amount (dB)
};

GlueCharacter GlueCharacter::at (float position, double sampleRate) noexcept
{
    const auto& tables = glueTables;
    return { static_cast<float> (onePoleCoefficient (atCharacter (tables.attackSeconds, position), sampleRate)),
             static_cast<float> (onePoleCoefficient (atCharacter (tables.releaseSeconds, position), sampleRate)),
             atCharacter (tables.thresholdDb, position),
             atCharacter (tables.limitPerGlueDb, position),
             atCharacter (tables.limitPerKneeDb, position),
             atCharacter (tables.slope, position),
             atCharacter (tables.makeUpPerKneeDb, position) };
}

GlueCharacter GlueCharacter::between (const GlueCharacter& a, const GlueCharacter& b, float t) noexcept
{
    const auto line = [t] (float from, float to) { return from + (to - from) * t; };
    return { line (a.attack, b.attack),
             line (a.release, b.release),
             line (a.thresholdDb, b.thresholdDb),
             line (a.limitPerGlueDb, b.limitPerGlueDb),
             line (a.limitPerKneeDb, b.limitPerKneeDb),
             line (a.slope, b.slope),
             line (a.makeUpPerKneeDb, b.makeUpPerKneeDb) };
}

GlueShape GlueShape::of (float g) noexcept
{
    GlueShape shape;
    shape.p72 = std::pow (g, 0.72f);
    shape.p9 = std::pow (g, 0.9f);
    shape.drive = drivePerGlue * g + 1.0f;
    shape.driveTanh = std::tanh (shape.drive);
    return shape;
}
} // namespace zarvek::bus
