#include "HostTool.h"
#include "RenderComparison.h"
#include "tools/wav/HighBand.h"

#include <cmath>
#include <string>
#include <vector>

// A change of preamp through the built bundle: heard within 10 ms of its request,
// in any block size, realtime and offline, the same whatever blocks the host
// sends, and followed however fast the host's automation changes it.

namespace
{
using zarvek::test::Audio;
using zarvek::test::hostJson;
using zarvek::test::shareOfTheWay;

const std::string preBundle = ZARVEK_PRE_BUNDLE;
const std::string music = "music:-6:2";
constexpr double rate = 48000.0;
/** On a block boundary of every block size below (73728 samples). */
constexpr double changeSeconds = 1.536;
/** Two characters whose models differ most from rest: unprimed, the new one's first
    milliseconds stray as far as -12 dB from its sound. */
constexpr const char* before = "TR";
constexpr const char* after = "4K";

/** The RMS of y - b over the window against b's own, in dB. */
double residualDb (const Audio& b, const Audio& y, size_t from, size_t n)
{
    double residual = 0.0, level = 0.0;
    for (size_t c = 0; c < y.channels.size(); ++c)
        for (size_t i = from; i < from + n; ++i)
        {
            residual += std::pow (y.channels[c][i] - b.channels[c][i], 2.0);
            level += std::pow (b.channels[c][i], 2.0);
        }
    return 10.0 * std::log10 (std::max (residual, 1.0e-30) / level);
}

size_t samplesIn (double seconds) { return static_cast<size_t> (std::lround (seconds * rate)); }

struct Timing
{
    int block;
    bool offline;
};

class PreampChangeTiming : public zarvek::test::BundleTest, public testing::WithParamInterface<Timing>
{
protected:
    Audio render (const std::string& name, std::vector<std::string> options)
    {
        std::vector<std::string> arguments { "render", preBundle, music, file (name), "--block", std::to_string (GetParam().block) };
        if (GetParam().offline)
            arguments.push_back ("--offline");
        arguments.insert (arguments.end(), options.begin(), options.end());
        hostJson (arguments);
        return zarvek::test::readWav (file (name));
    }
};

/** The change is requested on a block's first sample. The output follows the old
    character until then, is half way to the new one (1 ms windows) within 10 ms,
    and from 12 ms on plays the new character as if it had played all along, its
    model primed from the input before the change (-66 dB from its still render
    over 12-30 ms; -20 dB unprimed). Before the incoming voice was primed, it
    warmed up unheard for 0.2 s: first heard 201 ms after the request. */
TEST_P (PreampChangeTiming, TheNewCharacterIsHeardWithinTenMilliseconds)
{
    const auto a = render ("a.wav", { "--param", std::string ("Preamp=") + before });
    const auto b = render ("b.wav", { "--param", std::string ("Preamp=") + after });
    const auto y = render ("y.wav", { "--automate", std::string ("Preamp=") + before + ":" + after + ":0@" + std::to_string (changeSeconds) });

    const size_t change = samplesIn (changeSeconds), window = samplesIn (0.001);
    EXPECT_NEAR (shareOfTheWay (a, b, y, change - 4 * window, 4 * window), 0.0, 1.0e-6);
    size_t halfWay = change;
    while (halfWay < change + samplesIn (0.05) && shareOfTheWay (a, b, y, halfWay, window) <= 0.5)
        ++halfWay;
    const double heardMs = static_cast<double> (halfWay + window / 2 - change) / rate * 1000.0;
    testing::Test::RecordProperty ("half way, ms", std::to_string (heardMs));
    EXPECT_LE (heardMs, 10.0);

    const double residual = residualDb (b, y, change + samplesIn (0.012), samplesIn (0.018));
    testing::Test::RecordProperty ("residual 12-30 ms, dB", std::to_string (residual));
    EXPECT_LT (residual, -45.0);
}

INSTANTIATE_TEST_SUITE_P (BlocksAndModes, PreampChangeTiming,
                          testing::Values (Timing { 64, false }, Timing { 256, false }, Timing { 512, false }, Timing { 2048, false },
                                           Timing { 64, true }, Timing { 256, true }, Timing { 512, true }, Timing { 2048, true }),
                          [] (const auto& info)
                          { return std::to_string (info.param.block) + (info.param.offline ? "Offline" : "Realtime"); });

using PreampChange = zarvek::test::BundleTest;

/** The incoming voice is primed the same whatever blocks the host sends: a change on
    a sample where blocks of 7, 64, 512 and 1024 all begin renders as in blocks of 512,
    realtime and offline. */
TEST_F (PreampChange, RendersTheSameInAnyBlocks)
{
    constexpr double everyBlockStarts = 71680.0 / rate; // 7 x 512 x 20 samples
    const std::string automation = std::string ("Preamp=") + before + ":" + after + ":0@" + std::to_string (everyBlockStarts);
    for (const bool offline : { false, true })
    {
        const auto render = [&] (const char* block)
        {
            std::vector<std::string> arguments { "render", preBundle, music, file ("out.wav"), "--block", block, "--automate", automation };
            if (offline)
                arguments.push_back ("--offline");
            hostJson (arguments);
            return zarvek::test::readWav (file ("out.wav"));
        };
        const auto reference = render ("512");
        for (const char* block : { "7", "64", "1024" })
        {
            SCOPED_TRACE (std::string (offline ? "offline" : "realtime") + ", blocks of " + block);
            EXPECT_LE (zarvek::test::largestDifference (reference, render (block)), 1.0e-6);
        }
    }
}

/** The host's automation alternating TR and 4K every 50 ms (blocks of 480, so every
    change lands on a block) plays each: from 15 ms into every stretch the output has
    gone more than 90 % of the way from the character before to the one asked for.
    Before, no change was heard: the render equalled a still render of the first to the bit. And the
    changes do not click: on a 100 Hz tone the loudest millisecond above 6 kHz stays
    within 10 dB of the louder still character's, or below -80 dBFS. */
TEST_F (PreampChange, AutomationAlternatingEveryFiftyMillisecondsPlaysEachCharacter)
{
    constexpr double stretch = 0.05, seconds = 1.0;
    std::vector<std::string> alternating;
    for (int k = 0; k * stretch < seconds; ++k)
    {
        const bool toAfter = k % 2 == 0;
        alternating.insert (alternating.end(), { "--automate", std::string ("Preamp=") + (toAfter ? before : after) + ":" + (toAfter ? after : before)
                                                                   + ":0@" + std::to_string (k * stretch) });
    }

    const auto render = [&] (const std::string& input, const std::string& name, std::vector<std::string> options)
    {
        std::vector<std::string> arguments { "render", preBundle, input, file (name), "--block", "480" };
        arguments.insert (arguments.end(), options.begin(), options.end());
        hostJson (arguments);
        return zarvek::test::readWav (file (name));
    };
    const std::string program = "music:-6:" + std::to_string (seconds);
    const auto stillAfter = render (program, "after.wav", { "--param", std::string ("Preamp=") + after });
    const auto stillBefore = render (program, "before.wav", { "--param", std::string ("Preamp=") + before });
    const auto moving = render (program, "moving.wav", alternating);

    for (int k = 1; k * stretch < seconds; ++k)
    {
        const bool toAfter = k % 2 == 0;
        const auto from = samplesIn (k * stretch + 0.015), length = samplesIn (stretch - 0.015);
        const double share = toAfter ? shareOfTheWay (stillBefore, stillAfter, moving, from, length)
                                     : shareOfTheWay (stillAfter, stillBefore, moving, from, length);
        EXPECT_GT (share, 0.9) << "stretch " << k << " to " << (toAfter ? after : before);
    }

    const std::string tone = "sine:100:-12:" + std::to_string (seconds);
    const double stillDb = std::max (zarvek::tools::loudestHighBandDb (render (tone, "after.wav", { "--param", std::string ("Preamp=") + after }), 0.1, 0.001),
                                     zarvek::tools::loudestHighBandDb (render (tone, "before.wav", { "--param", std::string ("Preamp=") + before }), 0.1, 0.001));
    const double movingDb = zarvek::tools::loudestHighBandDb (render (tone, "moving.wav", alternating), 0.1, 0.001);
    testing::Test::RecordProperty ("still above 6 kHz, dBFS", std::to_string (stillDb));
    testing::Test::RecordProperty ("alternating above 6 kHz, dBFS", std::to_string (movingDb));
    EXPECT_LE (movingDb, std::max (stillDb + 10.0, -80.0)) << "still: " << stillDb << " dBFS";
}
} // namespace
