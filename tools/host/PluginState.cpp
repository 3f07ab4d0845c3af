/*
 * Brings a plug-in to the values or the saved state asked for; a later setting overrides an
 * earlier one for the same parameter.
 */
#include "PluginState.h"

#include "StateFile.h"

namespace zarvek::host
{
void applySettings (juce::AudioPluginInstance& plugin, const Options& options)
{
    // A seed of 0 counts as given.
    if (options.randomParameterSeed.has_value())
        applyRandomValues (plugin, *options.randomParameterSeed);
    for (const auto& setting : options.settings)
        applyParameterSetting (plugin, setting);
}

void readStateFile (juce::AudioPluginInstance& plugin, const juce::String& path)
{
    const auto state = loadStateFile (juce::File::getCurrentWorkingDirectory().getChildFile (path));
    plugin.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}
} // namespace zarvek::host
