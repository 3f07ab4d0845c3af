#pragma once

#include "tools/host/Commands.h"

namespace zarvek::host
{
/** Opens the plug-in's editor in a window, waits until its picture stands
    still and writes it as a PNG. The plug-in runs with a private, temporary
    configuration folder, so the user's own settings and presets are neither
    read nor changed; the window size and colour set asked for are written into
    that folder's editor settings first. --options clicks the header's OPTIONS
    plate before the picture is taken. */
int runSnapshot (const juce::String& bundle, const juce::String& output, const Options& options);
} // namespace zarvek::host
