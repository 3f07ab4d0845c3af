#pragma once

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
} // namespace zarvek::host
