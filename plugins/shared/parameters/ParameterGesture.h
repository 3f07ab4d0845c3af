#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace zarvek
{
/** Sets the named parameter to a plain value, snapped to its range and step, as
    one change gesture the host sees; an id the state does not hold does nothing. */
void setParameterValueWithGesture (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId, float plainValue);
} // namespace zarvek
