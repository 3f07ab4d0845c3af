#pragma once

#include "nam/dsp.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace zarvek::tools
{
/** Prints what a loaded model file is: architecture, rate, weights, prewarm length and
    the class that runs it, with a container's submodels one level in. */
void describeModel (std::ostream& out, const nlohmann::json& file, nam::DSP& model, int indent = 0);
} // namespace zarvek::tools
