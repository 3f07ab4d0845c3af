#pragma once

#include "Commands.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace zarvek::host
{
/** Keeps the user's own plug-in configuration out of one command's run: on POSIX
    systems the plug-in runs in a temporary configuration folder (XDG_CONFIG_HOME),
    removed afterwards, so the user's settings and presets are neither read nor
    changed. On Windows, whose application-data folder cannot be moved for one
    process, the plug-in's own settings file is used and put back as it was.
    One implementation per system. */
class PrivateConfiguration
{
public:
    explicit PrivateConfiguration (const juce::String& bundle);
    ~PrivateConfiguration();

    PrivateConfiguration (const PrivateConfiguration&) = delete;
    PrivateConfiguration& operator= (const PrivateConfiguration&) = delete;

private:
    struct Kept;
    std::unique_ptr<Kept> kept;
};

/** A plug-in's settings file is named after its product, which names its bundle. */
juce::String productOf (const juce::String& bundle);

/** Writes the window size and colour set asked for into the plug-in's editor settings. */
void writeEditorSettings (const juce::String& bundle, const Options& options);
} // namespace zarvek::host
