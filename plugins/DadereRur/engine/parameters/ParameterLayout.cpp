/*
 * Builds the PRE's host parameter list and the text conversions two of its sliders use.
 * parameterLayout fills a local list in host order, leaves the two quality choices to
 * addQualityParameters at the end, and hands the list to JUCE. The mix and low-cut frequency
 * entries carry their own value-to-text and text-to-value functions, and the frequency range takes
 * its curve from lowCutFrequencySkew. The functions share no mutable state, so they can be called
 * in any order.
 */
#include "ParameterLayout.h"

#include "ParameterIds.h"
#include "plugins/shared/parameters/ParameterFactories.h"

#include <cmath>

namespace zarvek::pre
{
namespace
{
    // The first twelve parameters shipped with version 1; the later four with version 2.
    constexpr int firstVersion = 1;
    constexpr int secondVersion = 2;

    constexpr float lowCutMinimumHz = 20.0f;
    constexpr float lowCutMaximumHz = 400.0f;
    constexpr float lowCutCentreHz = 90.0f;

    using Attributes = juce::AudioParameterFloatAttributes;

    juce::NormalisableRange<float> tenthSteps (float start, float end) { return { start, end, 0.1f }; }

    /** Round half to even, as std::nearbyint does in the default rounding mode. */
    float roundHalfEven (float value) { return std::nearbyint (value); }
} // namespace

float lowCutFrequencySkew()
{
    // 90 Hz lies (90 - 20) / (400 - 20) = 0.184 of the way along the range. JUCE raises that
    // proportion to the skew, so log 0.5 / log 0.184, about 0.41, brings it to 0.5. The centre
    // must stay strictly between the two limits, or the logarithm is no longer usable.
    const float centreProportion = (lowCutCentreHz - lowCutMinimumHz) / (lowCutMaximumHz - lowCutMinimumHz);
    return std::log (0.5f) / std::log (centreProportion);
}

juce::String mixValueToText (float value, int)
{
    // Rounding comes before the cast, which alone would truncate: 99.6 shows as 100, 62.5 as 62
    // and 63.5 as 64.
    return juce::String (static_cast<int> (roundHalfEven (value)));
}

float mixTextToValue (const juce::String& text)
{
    // getFloatValue reads the leading number and gives 0 for text without one, so "45 %" becomes
    // 45, "130" is held at 100 and "abc" becomes 0.
    return juce::jlimit (0.0f, 100.0f, text.getFloatValue());
}

juce::String frequencyValueToText (float value, int)
{
    return juce::String (value, 1);
}

float frequencyTextToValue (const juce::String& text)
{
    return text.getFloatValue();
}

void addQualityParameters (ParameterList& parameters)
{
    // This list has no ECO entry, so its index 0 means NORMAL, while index 0 of the bounce list
    // means ECO. getRealtimeQuality adds 1 to bring both onto one scale.
    parameters.push_back (makeChoice (ids::realtimeQuality, "Realtime Neural Quality", secondVersion, { "NORMAL", "HIGH" }, 0));
    parameters.push_back (makeChoice (ids::bounceQuality, "Bounce Quality", secondVersion, { "ECO", "NORMAL", "HIGH" }, 2));
}

juce::AudioProcessorValueTreeState::ParameterLayout parameterLayout()
{
    ParameterList parameters;

    parameters.push_back (makeFloat (ids::input, "Input", firstVersion, tenthSteps (-24.0f, 24.0f), 0.0f, " dB"));
    // The position in this list is the character index that presets and model files use: "RED" is
    // 6, the model number of the "08 - RED Focus" preset.
    parameters.push_back (makeChoice (ids::character, "Preamp", firstVersion, { "12", "TR", "GR", "P1", "73", "25", "RED", "4K" }, 0));
    parameters.push_back (makeSwitch (ids::eco, "Eco Quality", firstVersion, false));
    parameters.push_back (makeFloat (ids::headroom, "Headroom", firstVersion, tenthSteps (0.0f, 24.0f), 20.4f, " dB"));
    parameters.push_back (makeFloat (ids::texture, "Texture", firstVersion, tenthSteps (0.0f, 150.0f), 100.0f, " %"));
    parameters.push_back (makeFloat (ids::mix, "Mix", firstVersion, tenthSteps (0.0f, 100.0f), 100.0f, " %",
                                     Attributes().withStringFromValueFunction (mixValueToText)
                                                 .withValueFromStringFunction (mixTextToValue)));
    parameters.push_back (makeFloat (ids::output, "Output", firstVersion, tenthSteps (-24.0f, 12.0f), 0.0f, " dB"));
    parameters.push_back (makeSwitch (ids::alive, "Alive", firstVersion, true));
    parameters.push_back (makeSwitch (ids::mixLink, "Mix Link", firstVersion, false));
    parameters.push_back (makeSwitch (ids::gainMatch, "Gain Match", firstVersion, false));
    parameters.push_back (makeChoice (ids::lowCut, "Low Cut", firstVersion,
                                      { "OFF", "30 Hz", "40 Hz", "50 Hz", "60 Hz", "70 Hz", "80 Hz",
                                        "100 Hz", "120 Hz", "160 Hz", "220 Hz", "300 Hz", "400 Hz" }, 0));
    parameters.push_back (makeChoice (ids::lowCutSlope, "Low Cut Slope", firstVersion,
                                      { "6 dB/oct", "12 dB/oct", "Bessel 12 dB/oct" }, 1));

    // An interval of 0 leaves the frequency continuous instead of snapping it to steps.
    parameters.push_back (makeFloat (ids::lowCutFreq, "Low Cut Frequency", secondVersion,
                                     { lowCutMinimumHz, lowCutMaximumHz, 0.0f, lowCutFrequencySkew() }, 50.0f, " Hz",
                                     Attributes().withStringFromValueFunction (frequencyValueToText)
                                                 .withValueFromStringFunction (frequencyTextToValue)));
    parameters.push_back (makeSwitch (ids::lowCutEnabled, "Low Cut Enabled", secondVersion, false));

    addQualityParameters (parameters);

    // JUCE moves the parameters out of this range, so the local list must not be used afterwards.
    return { parameters.begin(), parameters.end() };
}
} // namespace zarvek::pre
