/*
 * Builds the JSON for one parameter from the controller's record of it: flag bits become names
 * through a table, and the controller itself is asked for the text at each step.
 */
#include "tools/host/controller/ParameterInfo.h"

#include <utility>

namespace zarvek::host
{
namespace
{
    using Info = Steinberg::Vst::ParameterInfo;

    constexpr std::pair<Steinberg::int32, const char*> flagNames[] = {
        { Info::kCanAutomate, "automate" }, { Info::kIsReadOnly, "readOnly" },           { Info::kIsWrapAround, "wrapAround" },
        { Info::kIsList, "list" },          { Info::kIsHidden, "hidden" },               { Info::kIsProgramChange, "programChange" },
        { Info::kIsBypass, "bypass" },
    };
} // namespace

nlohmann::json describeVst3Parameter (const Vst3Controller& controller, Steinberg::Vst::ParamID id)
{
    const auto info = controller.infoOf (id);
    if (! info.has_value())
        return nullptr;

    auto flags = nlohmann::json::array();
    for (const auto& [flag, name] : flagNames)
        if ((info->flags & flag) != 0)
            flags.push_back (name);

    auto stepTexts = nlohmann::json::array();
    // A stepCount of n means n + 1 values, spread evenly from 0 to 1: with stepCount 2 the texts
    // are asked for at 0, 0.5 and 1. A count of 0 never enters the loop, which also keeps the
    // division from having a zero divisor.
    for (Steinberg::int32 step = 0; step < info->stepCount + 1 && info->stepCount > 0; ++step)
        stepTexts.push_back (controller.textOf (id, static_cast<double> (step) / info->stepCount).toStdString());

    return { { "flags", flags }, { "stepCount", info->stepCount }, { "stepTexts", stepTexts } };
}
} // namespace zarvek::host
