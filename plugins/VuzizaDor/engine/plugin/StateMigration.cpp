#include "StateMigration.h"

#include "plugins/VuzizaDor/engine/parameters/ParameterIds.h"
#include "plugins/shared/state/ParameterStateTree.h"

namespace zarvek::bus
{
namespace
{
const juce::Identifier valueProperty { "value" };

// What a state of an older layout gets for the parameters it lacks. States from
// before "aliveamount" played the PREs' alive at 100 %, not at today's default.
constexpr float highQuality = 2.0f;
constexpr float breatheOff = 0.0f;
constexpr float noPreDrive = 0.0f;
constexpr float fullAmount = 100.0f;
} // namespace

void migrateParameterState (juce::ValueTree tree)
{
    addParameterStateIfMissing (tree, ids::realtimeQuality, highQuality);
    addParameterStateIfMissing (tree, ids::bounceQuality, highQuality);
    addParameterStateIfMissing (tree, ids::breathe, breatheOff);
    addParameterStateIfMissing (tree, ids::preDrive, noPreDrive);
    addParameterStateIfMissing (tree, ids::preAliveAmount, fullAmount);
    addParameterStateIfMissing (tree, ids::sweetAmount, fullAmount);

    // Last, so that it copies what "aliveamount" holds after the steps above.
    const auto preAlive = findParameterState (tree, ids::preAliveAmount);
    const auto busAlive = preAlive.hasProperty (valueProperty) ? static_cast<float> (static_cast<double> (preAlive[valueProperty])) : fullAmount;
    addParameterStateIfMissing (tree, ids::busAliveAmount, busAlive);
}
} // namespace zarvek::bus
