#include "HostTool.h"
#include "support/files/TextFiles.h"

#include <cmath>
#include <string>
#include <vector>

// The PRE's Gain Match in a bounce, through the built bundle: the matched Output
// plays from where the measurement ends in the audio, not from whenever the
// message thread's timer hands it to the parameter, so a bounce repeats to the bit.

namespace
{
using zarvek::test::hostJson;

const std::string preBundle = ZARVEK_PRE_BUNDLE;
const std::string music = "music:-6:3";
/** Input +12 dB makes the processed sound louder, so the match turns Output well down. */
const std::vector<std::string> louder { "--offline", "--param", "Input=12" };
constexpr int renders = 20;

using PreGainMatch = zarvek::test::BundleTest;

/** The level of `audio` against `reference` over a stretch, in dB. */
double levelDb (const zarvek::test::Audio& audio, const zarvek::test::Audio& reference, double from, double to)
{
    double energy = 0.0, referenceEnergy = 0.0;
    for (size_t c = 0; c < audio.channels.size(); ++c)
        for (auto n = static_cast<size_t> (from * audio.sampleRate); n < static_cast<size_t> (to * audio.sampleRate); ++n)
        {
            energy += std::pow (audio.channels[c][n], 2.0);
            referenceEnergy += std::pow (reference.channels[c][n], 2.0);
        }
    return 10.0 * std::log10 (energy / referenceEnergy);
}

/** Twenty bounces with Gain Match on, each in a process of its own, give one file.
    The match needs 0.65 s of signal; its Output (11.7 dB down here) then plays
    within the 50 ms the gain takes to move. Before, the timer applied it wherever
    it happened to run: 5 of 6 renders differed from the first, by up to 0.002,
    from between 0.68 and 0.80 s on. */
TEST_F (PreGainMatch, BouncesInProcessesOfTheirOwnAreBitIdentical)
{
    auto arguments = louder;
    arguments.insert (arguments.begin(), { "render", preBundle, music, file ("plain.wav") });
    hostJson (arguments);
    const auto plain = zarvek::test::readWav (file ("plain.wav"));

    std::string first;
    for (int render = 0; render < renders; ++render)
    {
        arguments[3] = file ("matched.wav");
        if (render == 0)
            arguments.insert (arguments.end(), { "--param", "Gain Match=On" });
        hostJson (arguments);
        const auto matched = zarvek::test::readFile (file ("matched.wav"));
        if (render == 0)
        {
            first = matched;
            const auto audio = zarvek::test::readWav (file ("matched.wav"));
            EXPECT_NEAR (levelDb (audio, plain, 0.1, 0.6), 0.0, 0.01);
            EXPECT_LT (levelDb (audio, plain, 0.75, 3.0), -6.0);
        }
        else
            ASSERT_EQ (matched, first) << "render " << render + 1;
    }
}

/** Twenty bounces in one instance, the host's reset between them, give one file.
    The host's automation holds Gain Match on and Output at 0 dB from each
    render's start, as a session's does; a match the timer hands over late,
    even during the next render, changes nothing heard. */
TEST_F (PreGainMatch, BouncesInOneInstanceAreBitIdentical)
{
    auto arguments = louder;
    arguments.insert (arguments.begin(), { "render", preBundle, music, file ("out.wav") });
    arguments.insert (arguments.end(), { "--automate", "Gain Match=On:On:0", "--automate", "Output=0:0:0", "--render-again",
                                         std::to_string (renders - 1) });
    EXPECT_EQ (hostJson (arguments)["firstDifferenceAgain"], -1);
}
} // namespace
