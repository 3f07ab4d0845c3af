#pragma once

#include "tools/host/controller/Vst3Controller.h"

#include <nlohmann/json.hpp>

namespace zarvek::host
{
/** What the plug-in's edit controller reports of a parameter to a VST3 host, read through
    its own interface: "flags" by name ("automate", "readOnly", "wrapAround", "list",
    "hidden", "programChange", "bypass"), "stepCount" and, for a parameter with steps, the
    text of each step ("stepTexts"). Null when the controller has no parameter of that id. */
nlohmann::json describeVst3Parameter (const Vst3Controller& controller, Steinberg::Vst::ParamID id);
} // namespace zarvek::host
