/*
 * Prepares everything a shown editor depends on, in a fixed order. The private configuration is in
 * place before the settings are written, and these before the plug-in loads, so that it can find
 * them from its start. The command's settings come after the saved state, which would otherwise
 * overwrite them.
 */
#include "tools/host/editor/EditorSession.h"

#include "tools/host/editor/EditorSettingsFile.h"
#include "tools/host/PluginState.h"

namespace zarvek::host
{
EditorSession::EditorSession (const juce::String& bundle, const Options& options)
    : configuration (bundle)
{
    writeEditorSettings (bundle, options);
    instance = loader.load (bundle, options.sampleRate, options.blockSize);
    if (options.stateIn.isNotEmpty())
        readStateFile (*instance, options.stateIn);
    applySettings (*instance, options);
}
} // namespace zarvek::host
