#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace zarvek::bus
{
/** Brings a host state or preset tree of an older layout up to date, in place:
    adds the parameters it lacks with the values older versions played. */
void migrateParameterState (juce::ValueTree tree);
} // namespace zarvek::bus
