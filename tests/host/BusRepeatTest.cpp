// A BUS bounce is a function of its input, its state and its automation,
// through the built bundle: one session rendered again and again, each time in
// a new process and twice in one instance around the host's reset, gives the
// same file to the bit; and a gain match lands where the programme puts it.

#include "HostTool.h"
#include "RenderComparison.h"
#include "support/files/TextFiles.h"

#include <cctype>

namespace
{
using zarvek::test::hostJson;

const std::string busBundle = ZARVEK_BUS_BUNDLE;
constexpr int rate = 48000;

struct Session
{
    const char* what;
    const char* signal;
    std::vector<std::string> options;
};

void PrintTo (const Session& s, std::ostream* os) { *os << s.what; }

const Session sessions[] = {
    { "Output automated from -12 to +12 dB over music", "music:-6:2", { "--offline", "--automate", "Output=-12:12:2" } },
    { "the same with the values inside the process calls", "music:-6:2",
      { "--offline", "--changes-in-process", "--automate", "Output=-12:12:2" } },
    { "every control moving, offline", "music:-6:2",
      { "--offline", "--automate", "Bus Drive=0:100:2", "--automate", "Console Load=0:100:2", "--automate", "Iron=0:150:2",
        "--automate", "Glue=0:100:2", "--automate", "Output=-12:12:2", "--automate", "Bus Character=OPEN:PUNCH:0@0.6",
        "--automate", "Console Breathe=OFF:DEEP:0@0.9", "--automate", "Bus Alive Amount=0:400:2", "--automate", "Sweet Amount=0:200:1.5" } },
    // The host's automation holds Gain Match and Output, so that the second
    // render in one instance starts where the first did: otherwise the first
    // render's match has moved "output" and switched itself off, as a one-shot
    // does, and the second is another session.
    { "Gain Match on, offline", "music:-6:2", { "--offline", "--automate", "Gain Match=On:On:0", "--automate", "Output=0:0:0" } },
    { "Gain Match on, in real time", "music:-6:2", { "--automate", "Gain Match=On:On:0", "--automate", "Output=0:0:0" } },
};

class BusBounce : public zarvek::test::BundleTest, public testing::WithParamInterface<Session>
{
};

TEST_P (BusBounce, RenderedTwentyTimesIsTheSameFileEveryTime)
{
    constexpr int bounces = 20;
    const auto& session = GetParam();
    std::string first;
    for (int bounce = 0; bounce < bounces; ++bounce)
    {
        SCOPED_TRACE ("bounce " + std::to_string (bounce));
        std::vector<std::string> arguments { "render", busBundle, session.signal, file ("bounce.wav"), "--render-twice" };
        arguments.insert (arguments.end(), session.options.begin(), session.options.end());
        EXPECT_EQ (hostJson (arguments)["firstDifferenceAgain"], -1) << "again after the host's reset, in one instance";

        const auto bytes = zarvek::test::readFile (file ("bounce.wav"));
        ASSERT_FALSE (bytes.empty());
        if (bounce == 0)
            first = bytes;
        else
            ASSERT_TRUE (bytes == first) << "in a new process";
    }
}

INSTANTIATE_TEST_SUITE_P (Sessions, BusBounce, testing::ValuesIn (sessions),
                          [] (const auto& info) { return zarvek::test::alphanumericNameOf (info.param.what); });

class BusGainMatchLanding : public zarvek::test::BundleTest
{
};

/** The tone's programme starts at its first sample that is not silence, the
    second (sin 0 is 0). On a steady tone every hop's lined-up input is above
    -55 dBFS (the first one too, past the latency), so the match completes its
    0.65 s with the 65th hop of 480 samples and is heard from the next sample
    on: 1 + 31,200, offline and in real time, whatever blocks the host sends. */
TEST_F (BusGainMatchLanding, IsHeardFromTheEndOfTheHopThatCompletesTheMeasurement)
{
    constexpr int programmeStart = 1;
    constexpr int landing = programmeStart + 65 * 480;
    static_assert (landing - programmeStart == rate * 65 / 100);
    const auto render = [this] (const std::string& name, std::vector<std::string> options)
    {
        std::vector<std::string> arguments { "render", busBundle, "sine:100:-6:1", file (name) };
        arguments.insert (arguments.end(), options.begin(), options.end());
        hostJson (arguments);
        return zarvek::test::readWav (file (name));
    };

    for (const bool offline : { true, false })
        for (const char* block : { "512", "7", "4096" })
        {
            SCOPED_TRACE (std::string (offline ? "offline" : "real time") + ", blocks of " + block);
            std::vector<std::string> options { "--block", block };
            if (offline)
                options.push_back ("--offline");
            const auto unmatched = render ("off.wav", options);
            options.insert (options.end(), { "--param", "Gain Match=On" });
            EXPECT_EQ (zarvek::test::firstDifferentSample (unmatched, render ("on.wav", options)), landing);
        }
}
} // namespace
