#pragma once

#include "tools/host/Commands.h"

namespace zarvek::host
{
/** Opens the plug-in's editor embedded in a window of the host's own, as a DAW
    does, and answers one command per line on standard input with one JSON line
    on standard output, so that another process can drive the editor with the
    window system's own input and check what the plug-in made of it. First line:
    the host's window and the areas of the view and the host's strip in it.
    Commands: "param TITLE" (the parameter's normalised value and text),
    "keys" (how many forwarded keys the view left to the host), "quit". */
int runEmbed (const juce::String& bundle, const Options& options);
} // namespace zarvek::host
