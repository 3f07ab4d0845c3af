#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>

/** Brings a PRE state or preset written by an earlier parameter layout up to
    date. Both only add what is missing; the legacy entries stay as they were. */
namespace zarvek::pre
{
/** Low-cut frequency in Hz for each choice of the legacy stepped "lowcut".
    Choice 0 (OFF) maps to the new control's default, not to a cut. */
inline constexpr std::array<float, 13> lowCutMigrationHz { 50.0f, 30.0f, 40.0f, 50.0f, 60.0f, 70.0f, 80.0f,
                                                           100.0f, 120.0f, 160.0f, 220.0f, 300.0f, 400.0f };

/** Adds "lowcutfreq" from the legacy choice and "lowcutenabled" off. */
void migrateLowCutState (juce::ValueTree state);

/** Adds "realtimeQuality" HIGH and "bounceQuality" ECO (legacy eco on) or HIGH. */
void migrateQualityState (juce::ValueTree state);

/** Every step above, in order: what host state and preset loading apply. */
void migrateParameterState (juce::ValueTree state);
} // namespace zarvek::pre
