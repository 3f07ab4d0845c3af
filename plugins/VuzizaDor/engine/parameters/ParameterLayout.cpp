/*
 * Builds the parameters that the host and the parameter state work with: ids, shown names, ranges,
 * defaults and units. The entries are appended one after another, so the order of the calls is the
 * order of the list, and the two quality choices join it in the middle through
 * addQualityParameters(). Ranges and defaults are in plain units, such as 55 for 55 %; scaling to
 * fractions happens where the values are read.
 */
#include "ParameterLayout.h"

#include "ParameterIds.h"

namespace zarvek::bus
{
namespace
{
// Each parameter keeps the version of the layout that added it.
constexpr int firstVersion = 1;
constexpr int qualityVersion = 2;
constexpr int breatheVersion = 3;
constexpr int preDriveVersion = 4;
constexpr int preAliveAmountVersion = 5;
constexpr int busAliveAmountVersion = 6;
constexpr int sweetAmountVersion = 7;

// Steps count from start: between 0 and 100, a value of 33.37 snaps to 33.4.
juce::NormalisableRange<float> tenthSteps (float start, float end) { return { start, end, 0.1f }; }
juce::NormalisableRange<float> wholeSteps (float start, float end) { return { start, end, 1.0f }; }

// The position is the stored value, and qualityIndex() relies on it: 0 is ECO and 2 is HIGH.
// Reordering would change what saved states mean.
const juce::StringArray qualities { "ECO", "NORMAL", "HIGH" };
} // namespace

void addQualityParameters (ParameterList& parameters)
{
    // The last argument is the default's index: NORMAL in real time, HIGH for the bounce. A loaded
    // state that lacks these parameters gets HIGH for both from migrateParameterState() instead.
    parameters.push_back (makeChoice (ids::realtimeQuality, "Realtime Quality", qualityVersion, qualities, 1));
    parameters.push_back (makeChoice (ids::bounceQuality, "Bounce Quality", qualityVersion, qualities, 2));
}

juce::AudioProcessorValueTreeState::ParameterLayout parameterLayout()
{
    ParameterList parameters;

    parameters.push_back (makeFloat (ids::drive, "Bus Drive", firstVersion, tenthSteps (0.0f, 100.0f), 10.0f, " %"));
    parameters.push_back (makeFloat (ids::load, "Console Load", firstVersion, tenthSteps (0.0f, 100.0f), 50.0f, " %"));
    parameters.push_back (makeFloat (ids::iron, "Iron", firstVersion, tenthSteps (0.0f, 150.0f), 100.0f, " %"));
    parameters.push_back (makeFloat (ids::glue, "Glue", firstVersion, tenthSteps (0.0f, 100.0f), 55.0f, " %"));
    // A gain match is held to this range as well, so a correction of 5 dB from 10 dB ends at 12
    // dB.
    parameters.push_back (makeFloat (ids::output, "Output", firstVersion, tenthSteps (-12.0f, 12.0f), 0.0f, " dB"));
    // Stored as 0, 1 and 2, the scale that ChainParameters::character() returns.
    parameters.push_back (makeChoice (ids::character, "Bus Character", firstVersion, { "OPEN", "IRON", "PUNCH" }, 0));
    parameters.push_back (makeSwitch (ids::alive, "Alive", firstVersion, true));
    parameters.push_back (makeSwitch (ids::gainMatch, "Gain Match", firstVersion, false));
    parameters.push_back (makeSwitch (ids::mixLink, "Mix Link", firstVersion, true));
    parameters.push_back (makeSwitch (ids::sweet, "Sweet", firstVersion, true));
    parameters.push_back (makeChoice (ids::meterView, "Meter View", firstVersion, { "LEVEL", "LOUDNESS", "IMAGE" }, 0));

    addQualityParameters (parameters);

    parameters.push_back (makeChoice (ids::breathe, "Console Breathe", breatheVersion, { "OFF", "SOFT", "DEEP" }, 0));
    parameters.push_back (makeFloat (ids::preDrive, "Pre Drive", preDriveVersion, tenthSteps (0.0f, 24.0f), 0.0f, " dB"));
    // A new instance starts at 150 %, but a loaded state without this parameter gets 100 %.
    parameters.push_back (makeFloat (ids::preAliveAmount, "Pre Alive Amount", preAliveAmountVersion, wholeSteps (0.0f, 400.0f), 150.0f, " %"));
    parameters.push_back (makeFloat (ids::busAliveAmount, "Bus Alive Amount", busAliveAmountVersion, wholeSteps (0.0f, 400.0f), 100.0f, " %"));
    parameters.push_back (makeFloat (ids::sweetAmount, "Sweet Amount", sweetAmountVersion, wholeSteps (0.0f, 200.0f), 100.0f, " %"));

    // The layout takes over ownership of the parameters from the local list.
    return { parameters.begin(), parameters.end() };
}
} // namespace zarvek::bus
