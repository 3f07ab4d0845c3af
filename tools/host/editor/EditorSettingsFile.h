#pragma once

#include "tools/host/Commands.h"

#include <juce_core/juce_core.h>

namespace zarvek::host
{
/** A plug-in's settings file is named after its product, which names its bundle. */
juce::String productOf (const juce::String& bundle);

/** Writes the window size and colour set asked for into the plug-in's editor settings. */
void writeEditorSettings (const juce::String& bundle, const Options& options);
} // namespace zarvek::host
