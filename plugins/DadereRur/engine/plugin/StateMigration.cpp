/*
 * Fills in the parameters that an older state lacks, working out their values from legacy entries
 * where these matter. Each step reads the legacy value first and then adds entries only where they
 * are missing.
 */
#include "StateMigration.h"

#include "plugins/DadereRur/engine/parameters/ParameterIds.h"
#include "plugins/shared/state/ParameterStateTree.h"

namespace zarvek::pre
{
namespace
{
    const juce::Identifier valueProperty { "value" };

    constexpr float realtimeHigh = 1.0f;
    constexpr float bounceEco = 0.0f;
    constexpr float bounceHigh = 2.0f;
    constexpr float ecoThreshold = 0.5f;
} // namespace

// A ValueTree is a handle to shared data, so this by-value argument still edits the caller's tree.
void migrateLowCutState (juce::ValueTree state)
{
    // An absent value converts to 0 and gives 50 Hz. A stored 20 is limited to 12, the last
    // choice, and gives 400 Hz.
    const int legacyChoice = findParameterState (state, ids::lowCut)[valueProperty];
    const auto index = static_cast<size_t> (juce::jlimit (0, static_cast<int> (lowCutMigrationHz.size()) - 1, legacyChoice));

    addParameterStateIfMissing (state, ids::lowCutFreq, lowCutMigrationHz[index]);
    addParameterStateIfMissing (state, ids::lowCutEnabled, 0.0f);
}

void migrateQualityState (juce::ValueTree state)
{
    const auto eco = static_cast<float> (static_cast<double> (findParameterState (state, ids::eco)[valueProperty]));
    // A stored 1 lies above 0.5 and gives bounce quality 0; a stored 0 gives 2.
    const bool ecoWasOn = eco > ecoThreshold;

    addParameterStateIfMissing (state, ids::realtimeQuality, realtimeHigh);
    addParameterStateIfMissing (state, ids::bounceQuality, ecoWasOn ? bounceEco : bounceHigh);
}

void migrateParameterState (juce::ValueTree state)
{
    migrateLowCutState (state);
    migrateQualityState (state);
}
} // namespace zarvek::pre
