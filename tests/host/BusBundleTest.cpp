#include "HostTool.h"


namespace
{
using BusBundle = zarvek::test::BundleTest;
using zarvek::test::expectDelayedCopy;
using zarvek::test::hostedId;
using zarvek::test::hostJson;
using zarvek::test::noise;

const std::string busBundle = ZARVEK_BUS_BUNDLE;
const std::string preBundle = ZARVEK_PRE_BUNDLE;

struct ExpectedParameter
{
    const char* id;
    const char* name;
    const char* label;
    const char* defaultText;
    const char* lowest;  ///< text at the bottom of the range
    const char* middle;  ///< text at half travel
    const char* highest; ///< text at the top
};

TEST_F (BusBundle, InfoShowsTheIdentityAndEighteenParameters)
{
    const auto info = hostJson ({ "info", busBundle });

    EXPECT_EQ (info["name"], "BUS - VizediVavaz");
    EXPECT_EQ (info["vendor"], "VizediVavaz");
    EXPECT_EQ (info["version"], "1.0.0");
    EXPECT_EQ (info["category"], "Fx");
    EXPECT_DOUBLE_EQ (info["tail"].get<double>(), 0.2);
    EXPECT_EQ (info["latency"], 0) << "nothing runs between the bypass fader's copies yet";
    EXPECT_TRUE (info["layouts"]["stereo/stereo"]);
    EXPECT_FALSE (info["layouts"]["mono/mono"]);
    EXPECT_FALSE (info["layouts"]["mono/stereo"]);

    // Ranges, steps and defaults as the product defines them; texts with one
    // decimal for tenth steps and none for whole ones, switches Off/On.
    const ExpectedParameter expected[] = {
        { "drive", "Bus Drive", " %", "10.0", "0.0", "50.0", "100.0" },
        { "load", "Console Load", " %", "50.0", "0.0", "50.0", "100.0" },
        { "iron", "Iron", " %", "100.0", "0.0", "75.0", "150.0" },
        { "glue", "Glue", " %", "55.0", "0.0", "50.0", "100.0" },
        { "output", "Output", " dB", "0.0", "-12.0", "0.0", "12.0" },
        { "character", "Bus Character", "", "OPEN", "OPEN", "IRON", "PUNCH" },
        { "alive", "Alive", "", "On", "Off", "On", "On" },
        { "gainmatch", "Gain Match", "", "Off", "Off", "On", "On" },
        { "mixlink", "Mix Link", "", "On", "Off", "On", "On" },
        { "sweet", "Sweet", "", "On", "Off", "On", "On" },
        { "meterview", "Meter View", "", "LEVEL", "LEVEL", "LOUDNESS", "IMAGE" },
        { "realtimeQuality", "Realtime Quality", "", "NORMAL", "ECO", "NORMAL", "HIGH" },
        { "bounceQuality", "Bounce Quality", "", "HIGH", "ECO", "NORMAL", "HIGH" },
        { "breathe", "Console Breathe", "", "OFF", "OFF", "SOFT", "DEEP" },
        { "predrive", "Pre Drive", " dB", "0.0", "0.0", "12.0", "24.0" },
        { "aliveamount", "Pre Alive Amount", " %", "150", "0", "200", "400" },
        { "busaliveamount", "Bus Alive Amount", " %", "100", "0", "200", "400" },
        { "sweetamount", "Sweet Amount", " %", "100", "0", "100", "200" },
    };

    // The VST3 client appends the host's own "Bypass" after ours.
    const auto& parameters = info["parameters"];
    ASSERT_EQ (parameters.size(), std::size (expected) + 1);
    EXPECT_EQ (parameters.back()["name"], "Bypass");

    for (size_t i = 0; i < std::size (expected); ++i)
    {
        const auto& e = expected[i];
        SCOPED_TRACE (e.id);
        EXPECT_EQ (parameters[i]["id"], hostedId (e.id));
        EXPECT_EQ (parameters[i]["name"], e.name);
        EXPECT_EQ (parameters[i]["label"], e.label);
        EXPECT_EQ (parameters[i]["defaultText"], e.defaultText);
        EXPECT_EQ (parameters[i]["texts"], (nlohmann::json { e.lowest, e.middle, e.highest }));
    }
}

TEST_F (BusBundle, SoundPassesUnchangedWithAndWithoutBypass)
{
    const auto input = noise (2, 44100, 20000);
    zarvek::test::writeWav (file ("in.wav"), input);

    for (const bool bypass : { false, true })
    {
        std::vector<std::string> arguments { "render", busBundle, file ("in.wav"), file ("out.wav"), "--block", "300" };
        if (bypass)
            arguments.push_back ("--bypass");
        const auto result = hostJson (arguments);
        EXPECT_EQ (result["latency"], 0);
        expectDelayedCopy (input, zarvek::test::readWav (file ("out.wav")), 0);
    }
}

TEST_F (BusBundle, MonoIsRefused)
{
    zarvek::test::writeWav (file ("mono.wav"), noise (1, 48000, 100));
    const auto result = zarvek::test::host ({ "render", busBundle, file ("mono.wav"), file ("out.wav") });
    EXPECT_NE (result.exitCode, 0);
    EXPECT_NE (result.err.find ("refuses"), std::string::npos) << result.err;
}

TEST_F (BusBundle, StateSurvivesARoundTrip)
{
    EXPECT_TRUE (hostJson ({ "state", busBundle })["equal"]);
    EXPECT_TRUE (hostJson ({ "state", busBundle, "--param", "Bus Character=PUNCH", "--param", "Iron=137.5",
                             "--param", "Pre Alive Amount=275", "--param", "Console Breathe=DEEP" })["equal"]);
}

/** The other plug-in's state, handed over by mistake, leaves the sound as a
    fresh instance makes it (what exactly stays unchanged is tested in-process). */
TEST_F (BusBundle, AStateOfTheOtherPlugInIsIgnoredWithoutHarm)
{
    struct Case { std::string from, to; };
    const Case cases[] = { { preBundle, busBundle }, { busBundle, preBundle } };

    const auto input = noise (2, 48000, 4800);
    zarvek::test::writeWav (file ("in.wav"), input);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.to);
        hostJson ({ "render", c.from, "silence:0.05", file ("foreign.wav"), "--param", "Output=-10", "--state-out", file ("foreign.state") });

        hostJson ({ "render", c.to, file ("in.wav"), file ("with-foreign.wav"), "--state-in", file ("foreign.state") });
        hostJson ({ "render", c.to, file ("in.wav"), file ("plain.wav") });

        EXPECT_EQ (zarvek::test::readWav (file ("with-foreign.wav")).channels, zarvek::test::readWav (file ("plain.wav")).channels);
    }
}
} // namespace
