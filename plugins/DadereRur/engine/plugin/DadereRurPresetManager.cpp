/*
 * Supplies the shared preset manager with what is particular to the PRE: folder, file extension,
 * gain-match parameter id, state migration and error messages. The constructor only passes these
 * on.
 */
#include "DadereRurPresetManager.h"

#include "plugins/DadereRur/engine/parameters/ParameterIds.h"
#include "StateMigration.h"

namespace zarvek
{
namespace
{
constexpr const char* presetMissing = "The selected preset no longer exists.";

// The values are matched to the fields of Product by position, so neither they nor the messages
// may be reordered. The missing-preset text fills two of the message places.
const zarvek::ParameterPresetManager::Product prePresets {
    DadereRurPresetManager::productFolder,
    DadereRurPresetManager::extension,
    zarvek::pre::ids::gainMatch,
    zarvek::pre::migrateParameterState,
    {
        presetMissing,
        "The selected preset is damaged.",
        "The selected file is not a ZARVEK PRE preset.",
        presetMissing,
        "The selected preset could not be deleted.",
        "The user preset folder could not be created.",
        "The current plug-in state is invalid.",
        "The preset could not be written.",
        "The preset could not be installed.",
    },
};
} // namespace

DadereRurPresetManager::DadereRurPresetManager (juce::AudioProcessorValueTreeState& parameterState)
    : ParameterPresetManager (parameterState, prePresets)
{
}
} // namespace zarvek
