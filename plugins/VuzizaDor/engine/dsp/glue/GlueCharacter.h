#pragma once

#include "plugins/VuzizaDor/engine/dsp/pass/BusDsp.h"

namespace zarvek::bus
{
/** Glue's character tables, one value per bus character. */
struct GlueTables
{
    CharacterValues attackSeconds;
    CharacterValues releaseSeconds;
    CharacterValues thresholdDb;
    CharacterValues limitPerGlueDb;  ///< on glue^0.9
    CharacterValues limitPerKneeDb;  ///< on the knee amount
    CharacterValues slope;           ///< dB of reduction per dB over
    CharacterValues makeUpPerKneeDb; ///< on the knee amount
};
extern const GlueTables glueTables;

/** The table values at one character position, with the envelope
    coefficients for the rate. */
struct GlueCharacter
{
    float attack, release, thresholdDb, limitPerGlueDb, limitPerKneeDb, slope, makeUpPerKneeDb;

    static GlueCharacter at (float position, double sampleRate) noexcept;
    /** The straight line from a to b at t (0..1), field by field. */
    static GlueCharacter between (const GlueCharacter& a, const GlueCharacter& b, float t) noexcept;
};

/** What one "glue" value (0..1) sets besides the character. */
struct GlueShape
{
    float p72 = 0.0f, p9 = 0.0f;             ///< glue^0.72 and glue^0.9
    float drive = 1.0f, driveTanh = 0.0f;    ///< the soft tanh's drive and its tanh

    static GlueShape of (float glue) noexcept;
};
} // namespace zarvek::bus
