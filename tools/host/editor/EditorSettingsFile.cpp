/*
 * Passes the requested editor options to the plug-in through its settings store, keyed by product
 * name.
 */
#include "tools/host/editor/EditorSettingsFile.h"

#include "tools/host/HostError.h"
#include "ui/options/EditorSettings.h"

namespace zarvek::host
{
juce::String productOf (const juce::String& bundle)
{
    // A relative path counts from the working directory; "build/Synth.vst3" gives "Synth".
    return juce::File::getCurrentWorkingDirectory().getChildFile (bundle).getFileNameWithoutExtension();
}

void writeEditorSettings (const juce::String& bundle, const Options& options)
{
    EditorSettings settings (productOf (bundle));
    // A negative index means the option was not given, so the stored value stays untouched; 0 is a
    // valid choice and is written.
    if (options.sizeIndex >= 0 && ! settings.setInt (EditorSettings::interfaceSizeKey, options.sizeIndex))
        throw HostError ("cannot write the editor settings");
    if (options.colourSet >= 0 && ! settings.setInt (EditorSettings::colourSetKey, options.colourSet))
        throw HostError ("cannot write the editor settings");
}
} // namespace zarvek::host
