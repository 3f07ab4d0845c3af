#include "HostTool.h"
#include "tools/wav/HighBand.h"

#include <algorithm>
#include <cmath>
#include <string>

// "input" swept slowly through the range where the characters' heat crosses
// their thresholds, through the built bundle, for every preamp with Alive on
// and off: a kink or a switch in a shaping curve shows as a jump of the energy
// above 6 kHz. tools/pre-sweep runs the whole range in 0.01 dB steps.

namespace
{
using zarvek::test::hostJson;

const std::string preBundle = ZARVEK_PRE_BUNDLE;

struct SweepCase
{
    const char* preamp;
    bool alive;
};

std::string caseName (const testing::TestParamInfo<SweepCase>& info)
{
    std::string name = std::string ("Preamp") + info.param.preamp + (info.param.alive ? "AliveOn" : "AliveOff");
    name.erase (std::remove (name.begin(), name.end(), ' '), name.end());
    return name;
}

class PreInputSweep : public zarvek::test::BundleTest, public testing::WithParamInterface<SweepCase>
{
};

/** A 100 Hz tone at -12 dBFS while "input" climbs from +12 to +24 dB in 7.2 s:
    each tenth of a dB the host can set is held for 60 ms, and the input's own
    30 ms ramp passes through every value between. Measured in windows of two
    periods, the energy above 6 kHz never jumps by 10 dB or more from one
    window to the next where either lies above -120 dBFS; where the harmonics
    rise fastest ("GR" and "25" near +17.5 dB) it rises by about 4 dB. Before
    the "12" pre-shaping faded in, it switched on whole and jumped by 41 dB at
    +16.2 dB with Alive on (39 dB at +16.6 dB with Alive off), and the input's
    heat, then stepped once per pass, moved "RED" and "73" by 8 dB. */
TEST_P (PreInputSweep, TheHighBandFollowsTheInputWithoutAJump)
{
    constexpr double from = 0.5, seconds = 7.2, windowSeconds = 0.02;
    constexpr double jumpDb = 10.0, floorDb = -120.0;
    hostJson ({ "render", preBundle, "sine:100:-12:8", file ("out.wav"), "--param", std::string ("Preamp=") + GetParam().preamp, "--param",
                std::string ("Alive=") + (GetParam().alive ? "On" : "Off"), "--automate",
                "Input=12:24:" + std::to_string (seconds) + "@" + std::to_string (from) });
    const auto audio = zarvek::test::readWav (file ("out.wav"));

    std::vector<std::vector<double>> bands;
    for (const auto& channel : audio.channels)
        bands.push_back (zarvek::tools::highBand (channel, audio.sampleRate));
    const auto window = static_cast<int> (windowSeconds * audio.sampleRate);
    const auto windowDb = [&] (int start)
    {
        double loudest = 0.0;
        for (const auto& band : bands)
        {
            double sum = 0.0;
            for (int n = start; n < start + window; ++n)
                sum += band[(size_t) n] * band[(size_t) n];
            loudest = std::max (loudest, sum / window);
        }
        return zarvek::tools::powerDb (loudest);
    };

    double previous = windowDb (static_cast<int> (from * audio.sampleRate));
    double largestJump = 0.0, largestAt = from;
    for (int start = static_cast<int> (from * audio.sampleRate) + window; start + window <= static_cast<int> ((from + seconds) * audio.sampleRate);
         start += window)
    {
        const double db = windowDb (start);
        if (std::max (db, previous) > floorDb && std::abs (db - previous) > largestJump)
        {
            largestJump = std::abs (db - previous);
            largestAt = start / audio.sampleRate;
        }
        previous = db;
    }
    testing::Test::RecordProperty ("largestJumpDb", std::to_string (largestJump));
    EXPECT_LT (largestJump, jumpDb) << "at " << largestAt << " s, input about " << 12.0 + (largestAt - from) / seconds * 12.0 << " dB";
}

INSTANTIATE_TEST_SUITE_P (EveryPreamp, PreInputSweep,
                          testing::Values (SweepCase { "12", true }, SweepCase { "12", false }, SweepCase { "TR", true }, SweepCase { "TR", false },
                                           SweepCase { "GR", true }, SweepCase { "GR", false }, SweepCase { "P1", true }, SweepCase { "P1", false },
                                           SweepCase { "73", true }, SweepCase { "73", false }, SweepCase { "25", true }, SweepCase { "25", false },
                                           SweepCase { "RED", true }, SweepCase { "RED", false }, SweepCase { "4K", true },
                                           SweepCase { "4K", false }),
                          caseName);
} // namespace
