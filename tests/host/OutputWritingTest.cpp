// Every output sample written on every path: both bundles driven with their input and
// output apart and the output NaN before each call, as hosts that keep the two apart may
// hand it over; and a second offline render in one instance, after the host's reset,
// the same to the bit as the first.

#include "HostTool.h"
#include "support/files/TextFiles.h"

namespace
{
using zarvek::test::hostJson;

const std::string preBundle = ZARVEK_PRE_BUNDLE;
const std::string busBundle = ZARVEK_BUS_BUNDLE;

/** Automation over the whole render: every continuous control moving and the choices
    and switches flipping on the way. */
std::vector<std::string> movesOf (const std::string& bundle)
{
    if (bundle == preBundle)
        return { "--automate", "Input=-24:24:2", "--automate", "Output=-12:6:2", "--automate", "Mix=0:100:1.5",
                 "--automate", "Headroom=0:24:2", "--automate", "Texture=0:150:2", "--automate", "Low Cut Frequency=20:400:2",
                 "--automate", "Preamp=12:4K:0@0.7", "--automate", "Low Cut Enabled=Off:On:0@0.5", "--automate", "Alive=On:Off:0@1.1",
                 "--automate", "Eco Quality=Off:On:0@1.3" };
    return { "--automate", "Bus Drive=0:100:2", "--automate", "Console Load=0:100:2", "--automate", "Iron=0:150:2",
             "--automate", "Glue=0:100:2", "--automate", "Output=-12:12:2", "--automate", "Bus Character=OPEN:PUNCH:0@0.6",
             "--automate", "Console Breathe=OFF:DEEP:0@0.9", "--automate", "Sweet=On:Off:0@1.2", "--automate", "Alive=On:Off:0@1.4" };
}

struct OutputCase
{
    std::string bundle;
    int block;
    bool offline;
    bool bypass;
};

void PrintTo (const OutputCase& c, std::ostream* os)
{
    *os << (c.bundle == preBundle ? "PRE" : "BUS") << " block " << c.block << (c.offline ? " offline" : " realtime") << (c.bypass ? " bypassed" : "");
}

class SeparateBuffers : public zarvek::test::BundleTest, public testing::WithParamInterface<OutputCase>
{
};

TEST_P (SeparateBuffers, EveryOutputSampleIsWrittenAndFinite)
{
    const auto& c = GetParam();
    // Two seconds, so that every move and switch of the automation happens.
    std::vector<std::string> arguments { "render", c.bundle, "music:-6:2", file ("out.wav"), "--separate-buffers",
                                         "--block", std::to_string (c.block) };
    if (c.offline)
        arguments.push_back ("--offline");
    if (c.bypass)
        arguments.push_back ("--bypass");
    const auto moves = movesOf (c.bundle);
    arguments.insert (arguments.end(), moves.begin(), moves.end());

    const auto report = hostJson (arguments);
    EXPECT_EQ (report["nonFiniteSamples"], 0);
    EXPECT_GT (report["samples"].get<int>(), 0);
}

std::vector<OutputCase> outputCases()
{
    std::vector<OutputCase> cases;
    for (const auto& bundle : { preBundle, busBundle })
    {
        // One sample, odd sizes, the framework's and hosts' usual ones, the BUS's
        // analysis hop and either side of it, 2048 and its multiples, the largest.
        for (const int block : { 1, 7, 64, 479, 480, 481, 2047, 2048, 2049, 4096, 6144, 8192 })
            for (const bool offline : { false, true })
                cases.push_back ({ bundle, block, offline, false });
        for (const int block : { 1, 2048, 8192 })
            cases.push_back ({ bundle, block, false, true });
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P (EveryPath, SeparateBuffers, testing::ValuesIn (outputCases()),
                          [] (const auto& info)
                          {
                              const auto& c = info.param;
                              return std::string (c.bundle == preBundle ? "Pre" : "Bus") + "Block" + std::to_string (c.block)
                                   + (c.offline ? "Offline" : "Realtime") + (c.bypass ? "Bypassed" : "");
                          });

class LongerThanDeclared : public zarvek::test::BundleTest, public testing::WithParamInterface<std::string>
{
};

// Some hosts send more samples a call than they told the plug-in a call would carry: the
// block is processed in parts of the declared size, as if the host had sent those. (The
// sizes divide each other, so both renders make the same calls.)
TEST_P (LongerThanDeclared, ABlockIsProcessedInPartsOfTheDeclaredSize)
{
    for (const auto& [declared, sent] : { std::pair { "512", "2048" }, std::pair { "1024", "8192" } })
    {
        SCOPED_TRACE (std::string (declared) + " declared, " + sent + " sent");
        const auto longer = hostJson ({ "render", GetParam(), "music:-6:1", file ("longer.wav"), "--offline", "--separate-buffers",
                                        "--block", sent, "--declared-block", declared });
        hostJson ({ "render", GetParam(), "music:-6:1", file ("declared.wav"), "--offline", "--separate-buffers", "--block", declared });
        EXPECT_EQ (longer["nonFiniteSamples"], 0);
        EXPECT_EQ (zarvek::test::readFile (file ("longer.wav")), zarvek::test::readFile (file ("declared.wav")));
    }
}

INSTANTIATE_TEST_SUITE_P (BothBundles, LongerThanDeclared, testing::Values (preBundle, busBundle),
                          [] (const auto& info) { return std::string (info.param == preBundle ? "Pre" : "Bus"); });

struct RepeatCase
{
    std::string bundle;
    const char* mixLink;
};

void PrintTo (const RepeatCase& c, std::ostream* os) { *os << (c.bundle == preBundle ? "PRE" : "BUS") << " Mix Link " << c.mixLink; }

class RenderedAgain : public zarvek::test::BundleTest, public testing::WithParamInterface<RepeatCase>
{
};

/** Settings that keep every stage working hard: what a render leaves behind in its meters,
    glue, loudness and alive stages would show in the next. */
std::vector<std::string> busySettingsOf (const std::string& bundle)
{
    if (bundle == preBundle)
        return { "--param", "Input=12", "--param", "Texture=150", "--param", "Headroom=6", "--param", "Low Cut Enabled=On",
                 "--param", "Preamp=73" };
    return { "--param", "Bus Drive=80", "--param", "Glue=100", "--param", "Console Breathe=DEEP", "--param", "Bus Alive Amount=400",
             "--param", "Bus Character=PUNCH" };
}

// The same project exported twice: the settings hold still (a host's automation starts
// each export from where the host put its parameters before the reset, see the report).
TEST_P (RenderedAgain, AfterTheHostsResetIsTheSameToTheBit)
{
    const auto& c = GetParam();
    std::vector<std::string> arguments { "render", c.bundle, "music:-6:3", file ("out.wav"), "--offline", "--render-twice",
                                         "--block", "2048", "--param", std::string ("Mix Link=") + c.mixLink };
    const auto settings = busySettingsOf (c.bundle);
    arguments.insert (arguments.end(), settings.begin(), settings.end());

    EXPECT_EQ (hostJson (arguments)["firstDifferenceAgain"], -1) << "the first sample that differs";
}

INSTANTIATE_TEST_SUITE_P (BothBundles, RenderedAgain,
                          testing::Values (RepeatCase { preBundle, "Off" }, RepeatCase { preBundle, "On" }, RepeatCase { busBundle, "Off" },
                                           RepeatCase { busBundle, "On" }),
                          [] (const auto& info)
                          {
                              return std::string (info.param.bundle == preBundle ? "Pre" : "Bus") + "MixLink" + info.param.mixLink;
                          });
} // namespace
