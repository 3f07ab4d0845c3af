#pragma once

#include "tools/host/Commands.h"

namespace zarvek::host
{
/** Hands the --normalised values to the plug-in's edit controller as a DAW that keeps
    values of its own does (Ardour): it takes each value as set, then hands them all to
    the controller (setParamNormalized) one after another; asked to restart with
    kParamValuesChanged, it reads every parameter back from the controller into its own
    values, so a value not handed over yet becomes the controller's. Prints, as JSON,
    the restart requests and, per value set, what the host and the controller then hold. */
int runHandOver (const juce::String& bundle, const Options& options);
} // namespace zarvek::host
