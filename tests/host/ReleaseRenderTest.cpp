// Renders of the release at a9d4aae, the last whose plug-ins ran every stage with the
// library's maths and the framework's convolution: today's vector paths, approximations and
// partitioned convolution play the same settings within rounding of them.
//
// The release rendered each reference with `zarvek-host render BUNDLE music:-6:0.5 OUT`
// and the arguments in the table below.

#include "HostTool.h"
#include "RenderComparison.h"

#include <cmath>

namespace
{
const std::string releaseFolder = ZARVEK_RELEASE_RENDERS;
const std::string signal = "music:-6:0.5";

/** Rounding alone: the release's float recursion of the PRE's low cut carried
    a difference of one unit in the last place as a residual 83 to 85 dB under
    the signal (today's run in doubles; samples up to 4e-5 apart). A changed
    sound (an approximation off its range) lies within 40 dB of the signal. */
constexpr double roundingUnderSignalDb = 70.0;
constexpr double roundingSampleDifference = 5.0e-4; // -66 dBFS

/** The model files are fine-tuned round by round since the release, each within 1.1
    times its held-out error before any fine-tuning. A 48 kHz round moves its model
    far: TR's five moved it by a residual 24 to 41 dB under the signal on the held-out
    programme, and round twenty moves "pre-tr" by a residual 28.9 dB under the signal,
    samples up to 0.0144 apart; the BUS's files, fine-tuned to distort as its stage
    does at ordinary levels, move "bus-defaults" and "bus-eco-driven" (its 48 kHz file)
    by a residual 32 dB under the signal, samples up to 0.024 apart, and
    "bus-bounce-driven" (its 96 kHz file) by 33.7 dB, samples up to 0.036 apart.
    Within these bounds the rows still catch a lost model ("pre-tr" 7 dB under the
    signal; "pre-bounce-input6", where the model carries a fifth of the sound, samples
    0.068 apart; the BUS's rows with Iron at 0, 8 to 9 dB under it, samples up to 0.51
    apart) or a doubled one, a level a decibel off and a flipped polarity. The PRE's ECO
    rows below, which run no model, guard the rest of its chain within rounding. */
constexpr double retrainedUnderSignalDb = 20.0;
constexpr double retrainedSampleDifference = 0.05; // -26 dBFS

struct ReleaseRender
{
    const char* name;
    const char* bundle;
    std::vector<std::string> arguments;
    double underSignalDb = roundingUnderSignalDb;
    double sampleDifference = roundingSampleDifference;
};

void PrintTo (const ReleaseRender& r, std::ostream* os) { *os << r.name; }

const std::vector<std::string> drivenBus { "--param", "Bus Drive=80", "--param", "Glue=100", "--param", "Console Breathe=DEEP",
                                           "--param", "Bus Character=PUNCH", "--param", "Console Load=100" };

/** At ECO the PRE runs no model, so its ECO rows hold the rest of the chain (the
    characters' equalisers and kernels of 12, GR and 25, the oversampler, alive, the
    mix, the low cut and the output) to rounding whatever the model files become.
    Only the low cut's recursion, now in doubles, moves them from the release; with
    the low cut off they play the release's samples. A tenth of a decibel of Input or
    Output, half a decibel of Headroom, 5 % of Texture, 1 % of Mix or 5 Hz of low cut
    moves the driven rows by a residual 27 to 45 dB under the signal, Alive off by 24
    to 31 dB. Input +15 dB heats the kernels; 25 plays the bounce to cover a third
    character. */
const std::vector<std::string> drivenPre { "--param", "Input=15", "--param", "Headroom=6", "--param", "Texture=140",
                                           "--param", "Mix=70", "--param", "Output=-3", "--param", "Low Cut Enabled=On",
                                           "--param", "Low Cut Frequency=120", "--param", "Low Cut Slope=Bessel 12 dB/oct" };

std::vector<std::string> with (std::vector<std::string> first, const std::vector<std::string>& then)
{
    first.insert (first.end(), then.begin(), then.end());
    return first;
}

const ReleaseRender releaseRenders[] = {
    { "bus-defaults", ZARVEK_BUS_BUNDLE, {}, retrainedUnderSignalDb, retrainedSampleDifference },
    { "bus-eco-driven", ZARVEK_BUS_BUNDLE, with ({ "--param", "Realtime Quality=ECO" }, drivenBus), retrainedUnderSignalDb,
      retrainedSampleDifference },
    { "bus-bounce-driven", ZARVEK_BUS_BUNDLE,
      with ({ "--offline", "--param", "Iron=150", "--param", "Bus Alive Amount=400", "--param", "Sweet Amount=200" }, drivenBus),
      retrainedUnderSignalDb, retrainedSampleDifference },
    { "pre-tr", ZARVEK_PRE_BUNDLE, { "--param", "Preamp=TR" }, retrainedUnderSignalDb, retrainedSampleDifference },
    { "pre-bounce-input6", ZARVEK_PRE_BUNDLE, { "--offline", "--param", "Input=6" }, retrainedUnderSignalDb,
      retrainedSampleDifference },
    { "pre-eco", ZARVEK_PRE_BUNDLE, { "--param", "Eco Quality=On" } },
    { "pre-eco-driven", ZARVEK_PRE_BUNDLE, with ({ "--param", "Eco Quality=On", "--param", "Preamp=GR" }, drivenPre) },
    { "pre-bounce-eco-driven", ZARVEK_PRE_BUNDLE,
      with ({ "--offline", "--param", "Bounce Quality=ECO", "--param", "Preamp=25" }, drivenPre) },
};

double rms (const zarvek::test::Audio& audio)
{
    double sum = 0.0;
    size_t count = 0;
    for (const auto& channel : audio.channels)
        for (const float sample : channel)
        {
            sum += static_cast<double> (sample) * sample;
            ++count;
        }
    return count > 0 ? std::sqrt (sum / static_cast<double> (count)) : 0.0;
}

zarvek::test::Audio difference (const zarvek::test::Audio& a, const zarvek::test::Audio& b)
{
    auto result = a;
    for (size_t c = 0; c < result.channels.size(); ++c)
        for (size_t n = 0; n < result.channels[c].size(); ++n)
            result.channels[c][n] -= b.channels[c][n];
    return result;
}

class ReleaseRenders : public zarvek::test::BundleTest, public testing::WithParamInterface<ReleaseRender>
{
};

TEST_P (ReleaseRenders, PlayWithinRoundingOfTheRelease)
{
    const auto& render = GetParam();
    const auto report = zarvek::test::hostJson (with ({ "render", render.bundle, signal, file ("today.wav") }, render.arguments));
    ASSERT_EQ (report["nonFiniteSamples"], 0);

    const auto released = zarvek::test::readWav (releaseFolder + "/" + render.name + ".wav");
    const auto today = zarvek::test::readWav (file ("today.wav"));
    ASSERT_EQ (today.channels.size(), released.channels.size());
    ASSERT_EQ (today.numSamples(), released.numSamples());

    const double residualDb = 20.0 * std::log10 (std::max (rms (difference (today, released)), 1.0e-12) / rms (released));
    EXPECT_LT (residualDb, -render.underSignalDb);
    EXPECT_LT (zarvek::test::largestDifference (today, released), render.sampleDifference);
}

INSTANTIATE_TEST_SUITE_P (A9d4aae, ReleaseRenders, testing::ValuesIn (releaseRenders),
                          [] (const auto& info) { return zarvek::test::testNameOf (info.param.name); });
} // namespace
