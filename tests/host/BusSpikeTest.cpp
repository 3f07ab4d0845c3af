#include "HostTool.h"

#include <cmath>
#include <limits>

// The BUS after one absurd but finite sample, through the built bundle.

namespace
{
using zarvek::test::Audio;
using zarvek::test::hostJson;

const std::string busBundle = ZARVEK_BUS_BUNDLE;

constexpr int rate = 48000;
constexpr int latency = 178; ///< at 48 kHz: model 53, impulse lead-in 64, 4x path 61
constexpr float bound = 8.0f; ///< the stage bound
constexpr float largest = std::numeric_limits<float>::max();

/** Where the spikes sit (seconds) and what they are on the left and the right. */
struct Spike
{
    double at;
    float left, right;
};
constexpr Spike spikes[] = { { 0.3, largest, largest }, { 0.7, -largest, -largest }, { 1.1, 1.0e37f, -largest } };
constexpr double seconds = 1.5;

/** A 220 Hz tone at -12 dBFS on both channels. */
Audio tone()
{
    Audio audio;
    audio.sampleRate = rate;
    audio.channels.assign (2, std::vector<float> (static_cast<size_t> (seconds * rate)));
    for (auto& channel : audio.channels)
        for (size_t n = 0; n < channel.size(); ++n)
            channel[n] = 0.25f * static_cast<float> (std::sin (6.283185307179586 * 220.0 * static_cast<double> (n) / rate));
    return audio;
}

int sampleAt (double time) { return static_cast<int> (time * rate); }

struct QualityCase
{
    const char* name;
    std::vector<std::string> options;
};

/** The tone and the spiked tone through the bundle with the options, in a test's folder. */
class SpikeRendering : public zarvek::test::BundleTest
{
protected:
    std::pair<Audio, Audio> renderBoth (const std::vector<std::string>& options)
    {
        const auto clean = tone();
        auto spiked = clean;
        for (const auto& s : spikes)
        {
            spiked.channels[0][static_cast<size_t> (sampleAt (s.at))] = s.left;
            spiked.channels[1][static_cast<size_t> (sampleAt (s.at))] = s.right;
        }
        zarvek::test::writeWav (file ("clean.wav"), clean);
        zarvek::test::writeWav (file ("spiked.wav"), spiked);

        for (const char* name : { "clean", "spiked" })
        {
            std::vector<std::string> arguments { "render", busBundle, file (std::string (name) + ".wav"), file (std::string (name) + "-out.wav") };
            arguments.insert (arguments.end(), options.begin(), options.end());
            hostJson (arguments);
        }
        return { zarvek::test::readWav (file ("clean-out.wav")), zarvek::test::readWav (file ("spiked-out.wav")) };
    }
};

class BusSpike : public SpikeRendering, public testing::WithParamInterface<QualityCase>
{
};
using BusSpikeAtRest = SpikeRendering;

/** Each spike comes out held within the stage bound of 8, and from the BUS's
    tail (0.2 s) after it on, the output is the spike-free render's to within
    -60 dBFS, on both channels. It used to fall silent for good. */
TEST_P (BusSpike, TheLargestFiniteSamplesLeaveTheBusPlaying)
{
    constexpr float recovered = 0.001f;
    constexpr double tail = 0.2;
    const auto [reference, output] = renderBoth (GetParam().options);

    for (size_t c = 0; c < 2; ++c)
        for (int n = 0; n < output.numSamples(); ++n)
        {
            const float y = output.channels[c][static_cast<size_t> (n)];
            ASSERT_TRUE (std::isfinite (y) && std::abs (y) <= bound) << "channel " << c << " sample " << n << ": " << y;
        }

    for (size_t s = 0; s < std::size (spikes); ++s)
    {
        const int from = sampleAt (spikes[s].at + tail);
        const int to = s + 1 < std::size (spikes) ? sampleAt (spikes[s + 1].at) : output.numSamples();
        for (size_t c = 0; c < 2; ++c)
            for (int n = from; n < to; ++n)
                ASSERT_NEAR (output.channels[c][static_cast<size_t> (n)], reference.channels[c][static_cast<size_t> (n)], recovered)
                    << "spike " << s << ", channel " << c << ", sample " << n;
    }
}

/** With every stage at rest the spikes come out at the bound and every other
    sample is the spike-free render's, bit for bit. */
TEST_F (BusSpikeAtRest, OnlyTheSpikedSamplesDiffer)
{
    const auto [reference, output] = renderBoth ({ "--param", "Bus Drive=0", "--param", "Console Load=0", "--param", "Iron=0",
                                                   "--param", "Glue=0", "--param", "Sweet=Off" });
    for (size_t c = 0; c < 2; ++c)
        for (int n = 0; n < output.numSamples(); ++n)
        {
            const float y = output.channels[c][static_cast<size_t> (n)];
            float expected = reference.channels[c][static_cast<size_t> (n)];
            for (const auto& s : spikes)
                if (n == sampleAt (s.at) + latency)
                    expected = std::copysign (bound, c == 0 ? s.left : s.right);
            ASSERT_EQ (y, expected) << "channel " << c << " sample " << n;
        }
}

INSTANTIATE_TEST_SUITE_P (EveryQuality, BusSpike,
                          testing::Values (QualityCase { "RealtimeEco", { "--param", "Realtime Quality=ECO" } },
                                           QualityCase { "RealtimeNormal", { "--param", "Realtime Quality=NORMAL" } },
                                           QualityCase { "RealtimeHigh", { "--param", "Realtime Quality=HIGH" } },
                                           QualityCase { "OfflineEco", { "--offline", "--param", "Bounce Quality=ECO" } },
                                           QualityCase { "OfflineNormal", { "--offline", "--param", "Bounce Quality=NORMAL" } },
                                           QualityCase { "OfflineHigh", { "--offline", "--param", "Bounce Quality=HIGH" } }),
                          [] (const testing::TestParamInfo<QualityCase>& info) { return std::string (info.param.name); });
} // namespace
