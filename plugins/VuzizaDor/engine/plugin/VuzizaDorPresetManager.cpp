/*
 * Gives the shared preset manager what is particular to this plug-in: folder, file extension, gain
 * match parameter, migration function and failure sentences. The constructor only passes this one
 * constant on.
 */
#include "VuzizaDorPresetManager.h"

#include "plugins/VuzizaDor/engine/parameters/ParameterIds.h"
#include "StateMigration.h"

namespace zarvek
{
namespace
{
// The BUS shows one sentence for each kind of failure of an operation.
constexpr const char* missingOrDamaged = "The selected preset is missing or damaged.";
constexpr const char* notDeleted = "The selected preset could not be deleted.";
constexpr const char* notWritten = "The preset could not be written.";

// The sentences are matched by position, so moving or inserting one changes which failure shows
// it. Equal neighbours are separate failures that share a wording.
const zarvek::ParameterPresetManager::Product busPresets {
    VuzizaDorPresetManager::productFolder,
    VuzizaDorPresetManager::extension,
    zarvek::bus::ids::gainMatch,
    zarvek::bus::migrateParameterState,
    {
        missingOrDamaged,
        missingOrDamaged,
        "The selected file is not a ZARVEK BUS preset.",
        notDeleted,
        notDeleted,
        "The user preset folder could not be created.",
        "The current plug-in state is invalid.",
        notWritten,
        notWritten,
    },
};
} // namespace

VuzizaDorPresetManager::VuzizaDorPresetManager (juce::AudioProcessorValueTreeState& parameterState)
    : ParameterPresetManager (parameterState, busPresets)
{
}
} // namespace zarvek
