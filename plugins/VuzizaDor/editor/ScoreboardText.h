#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace zarvek::bus
{
/** The processor's read-outs the scoreboard shows, taken once per paint. */
struct ScoreboardReading
{
    float maxPeakDb = -100.0f, outputRmsDb = -100.0f, crestDb = 0.0f, correlation = 1.0f;
    float loudnessMomentary = -100.0f, loudnessShortTerm = -100.0f, loudnessIntegrated = -100.0f;
    float glueReductionDb = 0.0f;
    float stereoWidthDb = -100.0f, balanceDb = 0.0f;
    int linkedPreCount = 0;
};

/** The meter views of "meterview". */
enum MeterView
{
    levelView,
    loudnessView,
    imageView,
    meterViewCount
};

struct ScoreboardColumn
{
    juce::String label, value;
    bool accent = false; ///< amber instead of display cyan (MAX PEAK)

    bool operator== (const ScoreboardColumn& other) const
    {
        return label == other.label && value == other.value && accent == other.accent;
    }
    bool operator!= (const ScoreboardColumn& other) const { return ! (*this == other); }
};

using ScoreboardColumns = std::array<ScoreboardColumn, 4>;

/** The four columns of a view (clamped to 0..2). */
ScoreboardColumns scoreboardColumns (int view, const ScoreboardReading& reading);

/** The view "meterview" holds: rounded and clamped to 0..2. */
int meterViewIndex (float rawValue);
} // namespace zarvek::bus
