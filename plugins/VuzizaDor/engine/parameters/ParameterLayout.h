#pragma once

#include "plugins/shared/parameters/ParameterFactories.h"

namespace zarvek::bus
{
/** The BUS's eighteen parameters, in the order the host sees them. */
juce::AudioProcessorValueTreeState::ParameterLayout parameterLayout();

/** Appends "realtimeQuality" and then "bounceQuality". */
void addQualityParameters (ParameterList& parameters);
} // namespace zarvek::bus
