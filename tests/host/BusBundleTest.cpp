#include "HostTool.h"

#include <cmath>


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

    zarvek::test::expectIdentity (info, { "BUS - VizediVavaz", 0.2, false });
    EXPECT_EQ (info["latency"], 178) << "48 kHz: model 53, impulse lead-in 64, 4x path 61";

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

/** The stages at rest: drive, load, iron and glue at 0, sweet off, output 0 dB. */
std::vector<std::string> atRest (std::vector<std::string> arguments)
{
    for (const char* setting : { "Bus Drive=0", "Console Load=0", "Iron=0", "Glue=0", "Sweet=Off", "Output=0" })
    {
        arguments.push_back ("--param");
        arguments.push_back (setting);
    }
    return arguments;
}

struct LatencyCase
{
    int sampleRate, expected;
};

/** The model bank's latency (its longest slot's resampler priming: 80 samples
    at 44.1 kHz, 53 at 48 kHz, 105 at 96 kHz) plus the impulse response's
    lead-in (65, 64, 0) plus the 4x path's 61. */
TEST_F (BusBundle, ReportsTheChainLatencyAtCommonRates)
{
    const LatencyCase cases[] = { { 44100, 206 }, { 48000, 178 }, { 96000, 166 } };
    for (const auto& c : cases)
        EXPECT_EQ (hostJson ({ "info", busBundle, "--rate", std::to_string (c.sampleRate) })["latency"], c.expected) << c.sampleRate;
}

/** At rest the BUS is the input delayed by its latency, bit for bit; under host
    bypass from the first block on the same from the first sample: nothing has
    sounded yet that a fade would lead away from. */
TEST_F (BusBundle, AtRestAndBypassedTheSoundIsTheDelayedInput)
{
    const auto input = noise (2, 44100, 20000);
    zarvek::test::writeWav (file ("in.wav"), input);

    const auto atRestResult = hostJson (atRest ({ "render", busBundle, file ("in.wav"), file ("rest.wav"), "--block", "300" }));
    EXPECT_EQ (atRestResult["latency"], 206);
    expectDelayedCopy (input, zarvek::test::readWav (file ("rest.wav")), 206);

    hostJson ({ "render", busBundle, file ("in.wav"), file ("bypass.wav"), "--block", "300", "--bypass" });
    expectDelayedCopy (input, zarvek::test::readWav (file ("bypass.wav")), 206);
}

/** NaN and infinite samples come out as silence, and the audio after them is
    untouched by them. */
TEST_F (BusBundle, NonFiniteSamplesComeOutAsSilenceAndLeaveLaterAudioAlone)
{
    auto input = noise (2, 48000, 24000);
    zarvek::test::spoilWithNonFiniteSamples (input, 1000, 1100);
    zarvek::test::writeWav (file ("in.wav"), input);

    hostJson (atRest ({ "render", busBundle, file ("in.wav"), file ("out.wav") }));
    zarvek::test::expectDelayedCopySilencedOver (input, zarvek::test::readWav (file ("out.wav")), 178, 1000, 1100);

    // With every stage working the output stays finite too.
    hostJson ({ "render", busBundle, file ("in.wav"), file ("driven.wav"), "--param", "Bus Drive=100", "--param", "Console Breathe=DEEP" });
    for (const auto& channel : zarvek::test::readWav (file ("driven.wav")).channels)
        for (const float sample : channel)
            ASSERT_TRUE (std::isfinite (sample));
}

/** Each bus character renders a groove without clicks, DC or a jump in level. */
TEST_F (BusBundle, EveryCharacterGluesAGrooveCleanly)
{
    hostJson ({ "render", busBundle, "music:-12:3", file ("dry.wav"), "--bypass" });
    const auto dry = hostJson ({ "analyse", file ("dry.wav") });
    for (const char* character : { "OPEN", "IRON", "PUNCH" })
    {
        SCOPED_TRACE (character);
        hostJson ({ "render", busBundle, "music:-12:3", file ("bus.wav"), "--param", std::string ("Bus Character=") + character,
                    "--param", "Bus Drive=60" });
        const auto bus = hostJson ({ "analyse", file ("bus.wav") });
        EXPECT_LT (std::abs (bus["dc"].get<double>()), 0.002);
        EXPECT_NEAR (bus["rmsDb"].get<double>(), dry["rmsDb"].get<double>(), 8.0);
        EXPECT_LT (bus["stepRatio"].get<double>(), 2.0 * dry["stepRatio"].get<double>());
        EXPECT_LT (bus["peakDb"].get<double>(), 0.0);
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
/** The bus chain and its model bank never touch the heap in the host's process
    calls while every control moves or switches, at realtime quality and offline. */
TEST_F (BusBundle, ProcessingAllocatesNothingWhileEveryControlMoves)
{
    const std::vector<std::string> moves { "--automate", "Bus Drive=0:100:2",
                                           "--automate", "Console Load=0:100:2",
                                           "--automate", "Iron=0:150:2",
                                           "--automate", "Glue=0:100:2",
                                           "--automate", "Output=-6:6:2.5",
                                           "--automate", "Pre Drive=0:24:2",
                                           "--automate", "Bus Character=OPEN:PUNCH:0@1",
                                           "--automate", "Console Breathe=OFF:DEEP:0@1.2",
                                           "--automate", "Sweet=On:Off:0@1.4",
                                           "--automate", "Alive=On:Off:0@0.3",
                                           "--automate", "Realtime Quality=NORMAL:HIGH:0@0.5",
                                           "--automate", "Bounce Quality=HIGH:ECO:0@0.7",
                                           "--automate", "Gain Match=Off:On:0@0.9",
                                           "--automate", "Meter View=LEVEL:IMAGE:0@1.1" };
    zarvek::test::expectRenderAllocatesNothing (busBundle, file ("out.wav"), moves);
}
} // namespace
