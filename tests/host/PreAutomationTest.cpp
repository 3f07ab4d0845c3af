#include "HostTool.h"
#include "tools/wav/HighBand.h"

#include <algorithm>
#include <string>
#include <vector>

// Every PRE control moved as a host's automation moves it, through the built
// bundle: a 100 Hz tone at -12 dBFS, 48 kHz, where a click or zipper noise has
// nowhere to hide, in the host's usual blocks and in small ones.

namespace
{
using zarvek::test::hostJson;

const std::string preBundle = ZARVEK_PRE_BUNDLE;
const std::string tone = "sine:100:-12:3";
constexpr double moveStart = 1.5, rampSeconds = 1.0;
/** The figures start well after the chain's own start, half a second before a move. */
constexpr double measuredFrom = 1.0;
constexpr double windowSeconds = 0.001;

/** A control moved from the bottom of its range to the top, as the host names them. */
struct Control
{
    const char* label; ///< the test's name
    const char* name;  ///< the parameter, as the host shows it
    /** The still settings along the control's path, bottom first and top last:
        every choice a ramp passes, or a float's ends and middle. */
    std::vector<const char*> path;
    /** Settings held through the render, so that the control is heard. */
    std::vector<std::string> held = {};
    bool offline = false; ///< the control is heard only while the host renders
};

const std::vector<std::string> lowCutOn { "Low Cut Enabled=On" };
const std::vector<std::string> lowCutOnAt400 { "Low Cut Enabled=On", "Low Cut Frequency=400" };

const Control controls[] = {
    { "Input", "Input", { "-24", "0", "24" } },
    { "Preamp", "Preamp", { "12", "TR", "GR", "P1", "73", "25", "RED", "4K" } },
    { "EcoQuality", "Eco Quality", { "Off", "On" } },
    { "Headroom", "Headroom", { "0", "12", "24" } },
    { "Texture", "Texture", { "0", "75", "150" } },
    { "Mix", "Mix", { "0", "50", "100" } },
    { "Output", "Output", { "-24", "-6", "12" } },
    { "Alive", "Alive", { "Off", "On" } },
    { "MixLink", "Mix Link", { "Off", "On" } },
    { "GainMatch", "Gain Match", { "Off", "On" } },
    { "LowCut", "Low Cut",
      { "OFF", "30 Hz", "40 Hz", "50 Hz", "60 Hz", "70 Hz", "80 Hz", "100 Hz", "120 Hz", "160 Hz", "220 Hz", "300 Hz", "400 Hz" } },
    { "LowCutSlopeWhileOff", "Low Cut Slope", { "6 dB/oct", "12 dB/oct", "Bessel 12 dB/oct" } },
    { "LowCutSlope", "Low Cut Slope", { "6 dB/oct", "12 dB/oct", "Bessel 12 dB/oct" }, lowCutOnAt400 },
    { "LowCutFrequency", "Low Cut Frequency", { "20", "90", "400" }, lowCutOn },
    { "LowCutEnabled", "Low Cut Enabled", { "Off", "On" } },
    { "LowCutEnabledAt400", "Low Cut Enabled", { "Off", "On" }, { "Low Cut Frequency=400" } },
    { "RealtimeQuality", "Realtime Neural Quality", { "NORMAL", "HIGH" } },
    { "BounceQuality", "Bounce Quality", { "ECO", "NORMAL", "HIGH" }, {}, true },
};

std::string testName (const testing::TestParamInfo<Control>& info) { return info.param.label; }

class PreControl : public zarvek::test::BundleTest, public testing::WithParamInterface<Control>
{
protected:
    /** The loudest millisecond above 6 kHz, in dBFS, of the tone through the
        bundle in blocks of `block` with the control's held settings and `options`. */
    double render (const std::string& block, const std::vector<std::string>& options)
    {
        std::vector<std::string> arguments { "render", preBundle, tone, file ("out.wav"), "--block", block };
        if (GetParam().offline)
            arguments.push_back ("--offline");
        for (const auto& setting : GetParam().held)
            arguments.insert (arguments.end(), { "--param", setting });
        arguments.insert (arguments.end(), options.begin(), options.end());
        hostJson (arguments);
        return zarvek::tools::loudestHighBandDb (zarvek::test::readWav (file ("out.wav")), measuredFrom, windowSeconds);
    }

    std::string setting (const std::string& value) const { return std::string (GetParam().name) + "=" + value; }
};

/** Jumped from the bottom to the top 1.5 s in, and ramped over one second from
    there, in blocks of 512 and of 64, each control moves without a click or
    zipper noise: the loudest millisecond above 6 kHz stays within 10 dB of the
    loudest of the control's still renderings along its path, or below
    -80 dBFS. Before the chain moved headroom and texture per sample, a jump of
    HEADROOM gave -41 dBFS there (+45 dB over still), switching the low cut on
    at 400 Hz -59 dBFS (+50 dB), and an offline change of the bounce quality
    from ECO to HIGH -47 dBFS (+62 dB). */
TEST_P (PreControl, JumpsAndRampsWithoutAClick)
{
    constexpr double marginDb = 10.0, quietDb = -80.0;
    const auto& path = GetParam().path;
    double stillDb = -400.0;
    for (const auto* value : path)
    {
        const double db = render ("512", { "--param", setting (value) });
        testing::Test::RecordProperty (std::string ("still ") + value, std::to_string (db));
        stillDb = std::max (stillDb, db);
    }
    const double limit = std::max (stillDb + marginDb, quietDb);

    const std::string course = std::string (path.front()) + ":" + path.back();
    struct Move
    {
        const char* what;
        std::string automation;
    };
    const Move moves[] = { { "jump", setting (course + ":0@" + std::to_string (moveStart)) },
                           { "ramp", setting (course + ":" + std::to_string (rampSeconds) + "@" + std::to_string (moveStart)) } };
    for (const char* block : { "512", "64" })
        for (const auto& move : moves)
        {
            const std::string what = std::string (move.what) + " in blocks of " + block;
            SCOPED_TRACE (what);
            const double movingDb = render (block, { "--automate", move.automation });
            testing::Test::RecordProperty (what, std::to_string (movingDb));
            EXPECT_LE (movingDb, limit) << "still along the path: " << stillDb << " dBFS";
        }
}

INSTANTIATE_TEST_SUITE_P (EveryControl, PreControl, testing::ValuesIn (controls), testName);
} // namespace
