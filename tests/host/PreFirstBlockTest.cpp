#include "HostTool.h"
#include "RenderComparison.h"

#include <string>
#include <vector>

// The first values a host sends after the preparation play from the first sample:
// automation that starts away from a control's default renders as that value held
// from the start, whether the host sets it before the first process call or hands
// it over inside the call (as Ardour does).

namespace
{
using zarvek::test::hostJson;

const std::string preBundle = ZARVEK_PRE_BUNDLE;
const std::string music = "music:-6:0.5";

/** How the host hands its values over: set before each process call (the framework's
    hosting), or inside the call as its parameter changes. */
struct Delivery
{
    const char* what;
    std::vector<std::string> options;
};
const Delivery deliveries[] = { { "before the first call", {} }, { "inside the first call", { "--changes-in-process" } } };

/** A control set away from its default, as the host names it. */
struct Start
{
    const char* label; ///< the test's name
    const char* name;  ///< the parameter
    const char* value; ///< away from its default
    std::vector<std::string> held = {}; ///< settings that make it heard
    bool offline = false;               ///< heard only while the host renders
};

const Start starts[] = {
    { "Input", "Input", "6" },
    { "Headroom", "Headroom", "4" },
    { "Texture", "Texture", "140" },
    { "Mix", "Mix", "40" },
    { "Output", "Output", "-9" },
    { "Alive", "Alive", "Off" },
    { "Preamp", "Preamp", "4K" },
    { "EcoQuality", "Eco Quality", "On" },
    { "RealtimeQuality", "Realtime Neural Quality", "HIGH" },
    { "BounceQuality", "Bounce Quality", "NORMAL", {}, true },
    { "LowCut", "Low Cut", "300 Hz" },
    { "LowCutEnabled", "Low Cut Enabled", "On" },
    { "LowCutFrequency", "Low Cut Frequency", "300", { "Low Cut Enabled=On" } },
    { "LowCutSlope", "Low Cut Slope", "6 dB/oct", { "Low Cut Enabled=On" } },
};

class PreFirstBlock : public zarvek::test::BundleTest, public testing::WithParamInterface<Start>
{
protected:
    zarvek::test::Audio render (const std::string& name, std::vector<std::string> options)
    {
        std::vector<std::string> arguments { "render", preBundle, music, file (name) };
        if (GetParam().offline)
            arguments.push_back ("--offline");
        for (const auto& setting : GetParam().held)
            arguments.insert (arguments.end(), { "--param", setting });
        arguments.insert (arguments.end(), options.begin(), options.end());
        hostJson (arguments);
        return zarvek::test::readWav (file (name));
    }
};

/** Before the chain started its first pass from the parameters as they stood,
    such a render glided from the default for the smoothing's time: Input +6 dB
    differed by up to 0.44, Output -9 dB by 0.28, Eco Quality by 0.03. */
TEST_P (PreFirstBlock, AnAutomationsFirstValuePlaysFromTheFirstSample)
{
    const auto& start = GetParam();
    const std::string setting = std::string (start.name) + "=" + start.value;
    const auto held = render ("held.wav", { "--param", setting });

    const std::string automation = std::string (start.name) + "=" + start.value + ":" + start.value + ":1";
    for (const auto& delivery : deliveries)
    {
        SCOPED_TRACE (delivery.what);
        auto options = delivery.options;
        options.insert (options.end(), { "--automate", automation });
        EXPECT_LE (zarvek::test::largestDifference (held, render ("automated.wav", options)), 1.0e-6);
    }
}

INSTANTIATE_TEST_SUITE_P (EveryControl, PreFirstBlock, testing::ValuesIn (starts), [] (const auto& info) { return std::string (info.param.label); });

using PreFirstBlockBypassed = zarvek::test::BundleTest;

/** Bypassed from the first block, the PRE gives its input delayed by the latency from
    the first sample, as at Mix 0, instead of fading to it over 20 ms (before: 0.064). */
TEST_F (PreFirstBlockBypassed, PlaysTheDelayedInputFromTheFirstSample)
{
    hostJson ({ "render", preBundle, music, file ("dry.wav"), "--param", "Mix=0" });
    const auto dry = zarvek::test::readWav (file ("dry.wav"));
    for (const auto& delivery : deliveries)
    {
        SCOPED_TRACE (delivery.what);
        std::vector<std::string> arguments { "render", preBundle, music, file ("bypassed.wav"), "--bypass" };
        arguments.insert (arguments.end(), delivery.options.begin(), delivery.options.end());
        hostJson (arguments);
        EXPECT_LE (zarvek::test::largestDifference (dry, zarvek::test::readWav (file ("bypassed.wav"))), 1.0e-6);
    }
}
} // namespace
