#include "PluginState.h"

#include "HostError.h"

namespace zarvek::host
{
void applySettings (juce::AudioPluginInstance& plugin, const Options& options)
{
    for (const auto& setting : options.settings)
        applyParameterSetting (plugin, setting);
}

void readStateFile (juce::AudioPluginInstance& plugin, const juce::String& path)
{
    juce::MemoryBlock state;
    if (! juce::File::getCurrentWorkingDirectory().getChildFile (path).loadFileAsData (state))
        throw HostError ("cannot read the state file \"" + path.toStdString() + "\"");
    plugin.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}
} // namespace zarvek::host
