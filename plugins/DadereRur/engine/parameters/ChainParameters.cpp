/*
 * Looks up each parameter's atomic once, at construction, so that later reads need no search by
 * id. The state must already hold these parameters and must outlive this object, which keeps bare
 * pointers into it. The output range is a copy taken at the same time.
 */
#include "ChainParameters.h"

#include "ParameterIds.h"

namespace zarvek::pre
{
namespace
{
    // The highest index, not a count: 0 to 12 makes thirteen choices.
    constexpr int lastLegacyLowCut = 12;
    constexpr int lastSlope = 2;
} // namespace

ChainParameters::ChainParameters (juce::AudioProcessorValueTreeState& state)
    : input (state.getRawParameterValue (ids::input)),
      character (state.getRawParameterValue (ids::character)),
      headroom (state.getRawParameterValue (ids::headroom)),
      texture (state.getRawParameterValue (ids::texture)),
      mix (state.getRawParameterValue (ids::mix)),
      output (state.getRawParameterValue (ids::output)),
      alive (state.getRawParameterValue (ids::alive)),
      gainMatch (state.getRawParameterValue (ids::gainMatch)),
      lowCut (state.getRawParameterValue (ids::lowCut)),
      lowCutSlopeChoice (state.getRawParameterValue (ids::lowCutSlope)),
      lowCutFreq (state.getRawParameterValue (ids::lowCutFreq)),
      lowCutEnabledSwitch (state.getRawParameterValue (ids::lowCutEnabled)),
      outputRange (state.getParameterRange (ids::output))
{
}

int ChainParameters::preampIndex() const noexcept
{
    // The limit is the last index, 8 - 1 = 7.
    return readRawChoice (character, numPreamps - 1);
}

float ChainParameters::legalOutputDb (float dB) const noexcept
{
    // The way there and back that setting the parameter takes.
    const float normalised = outputRange.convertTo0to1 (outputRange.snapToLegalValue (dB));
    // Snapped again because the trip through 0..1 can shift the float's last bits off the step.
    return outputRange.snapToLegalValue (outputRange.convertFrom0to1 (normalised));
}

int ChainParameters::legacyLowCutIndex() const noexcept
{
    return readRawChoice (lowCut, lastLegacyLowCut);
}

int ChainParameters::lowCutSlope() const noexcept
{
    return readRawChoice (lowCutSlopeChoice, lastSlope);
}
} // namespace zarvek::pre
