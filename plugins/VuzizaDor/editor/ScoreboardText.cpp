/*
 * Turns one ScoreboardReading into the four label and value pairs of the chosen meter view. It
 * keeps no state, so equal readings give equal columns, which can be compared to see whether the
 * text has changed.
 */
#include "ScoreboardText.h"

#include "MeterScale.h"

namespace zarvek::bus
{
namespace
{
    constexpr float loudnessSilenceLufs = -90.0f;

    juce::String withOneDecimal (float value, const char* unit) { return juce::String (value, 1) + unit; }

    juce::String correlationText (float correlation)
    {
        // A negative number brings its own minus, so the sign is added from zero upwards: 0.5
        // reads "+0.50".
        return (correlation >= 0.0f ? "+" : "") + juce::String (correlation, 2);
    }

    juce::String loudnessText (float lufs)
    {
        return (lufs <= loudnessSilenceLufs ? juce::String ("-inf") : juce::String (lufs, 1)) + " LUFS";
    }
} // namespace

int meterViewIndex (float rawValue)
{
    // Rounds before clamping, so 1.6 becomes view 2 and 7 also ends at 2.
    return juce::jlimit (0, (int) meterViewCount - 1, juce::roundToInt (rawValue));
}

ScoreboardColumns scoreboardColumns (int view, const ScoreboardReading& r)
{
    // After the clamp only levelView is left for the default branch; a view of -1 lands there too.
    switch (juce::jlimit (0, (int) meterViewCount - 1, view))
    {
        case loudnessView:
            return { { { "LUFS M", loudnessText (r.loudnessMomentary) },
                       { "LUFS S", loudnessText (r.loudnessShortTerm) },
                       { "LUFS I", loudnessText (r.loudnessIntegrated) },
                       { "GR", withOneDecimal (r.glueReductionDb, " dB") } } };
        case imageView:
            // With no linked channel the last column reads "LOCAL" instead of a count of 0.
            return { { { "CORR", correlationText (r.correlation) },
                       { "WIDTH", formatDecibels (r.stereoWidthDb) },
                       { "BALANCE", formatDecibels (r.balanceDb) },
                       { "PRE LINK", r.linkedPreCount >= 1 ? juce::String (r.linkedPreCount) : juce::String ("LOCAL") } } };
        default:
            return { { { "MAX PEAK", withOneDecimal (r.maxPeakDb, " dBFS"), true },
                       { "RMS", formatDecibels (r.outputRmsDb) },
                       { "CREST", withOneDecimal (r.crestDb, " dB") },
                       { "CORR", correlationText (r.correlation) } } };
    }
}
} // namespace zarvek::bus
