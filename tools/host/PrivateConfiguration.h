#pragma once

#include "Commands.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

namespace zarvek::host
{
/** A temporary configuration folder for the plug-in while it lives, removed
    afterwards: the user's own settings and presets are neither read nor changed. */
class PrivateConfigurationFolder
{
public:
    PrivateConfigurationFolder();
    ~PrivateConfigurationFolder();

private:
    juce::File folder;
    std::optional<std::string> previous;
};

/** Writes the window size and colour set asked for into the plug-in's editor settings. */
void writeEditorSettings (const juce::String& bundle, const Options& options);
} // namespace zarvek::host
