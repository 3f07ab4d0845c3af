#include "HostTool.h"
#include "ToneTrain.h"

#include "support/audio/Harmonics.h"

#include <cmath>
#include <string>
#include <vector>

// The PRE's two qualities of one character through the built bundle: a user mixes at
// NORMAL (its 48 kHz model, in realtime) and bounces at HIGH (its 96 kHz model), and
// must hear one character distort alike in both. tools/models/measure_fidelity.py reads
// the same cells, and more levels, for the model report.

namespace
{
using zarvek::test::Audio;
using zarvek::test::hostJson;

const std::string preBundle = ZARVEK_PRE_BUNDLE;

/** NORMAL and HIGH within this of each other, wherever either is above inaudibleDbc. */
constexpr double pairDb = 3.0, inaudibleDbc = -80.0;
constexpr int rate = 48000;
// Whole prime numbers of hertz near 100 Hz, 1 kHz and 3 kHz: neither the host's rate nor
// a model's folds an alias onto one of their harmonics, and a second holds each
// harmonic on a bin of its own.
const std::vector<int> tonesHz { 101, 1009, 3001 };
const double levelsDbfs[] = { -24.0, -12.0, -6.0 };
class PreFidelity : public zarvek::test::BundleTest, public testing::WithParamInterface<const char*>
{
protected:
    /** THD of each tone's analysed second, left channel. */
    std::vector<double> thd (double peakDbfs, const std::vector<std::string>& quality)
    {
        const auto source = file ("tones.wav"), output = file ("out.wav");
        zarvek::test::writeWav (source, zarvek::test::tones::toneTrain (tonesHz, peakDbfs, rate));
        std::vector<std::string> arguments { "render", preBundle, source, output, "--rate", std::to_string (rate),
                                             "--param", std::string ("Preamp=") + GetParam() };
        arguments.insert (arguments.end(), quality.begin(), quality.end());
        const auto latency = hostJson (arguments)["latency"].get<int>();
        const auto channel = zarvek::test::readWav (output).channels.at (0);
        std::vector<double> read;
        for (size_t i = 0; i < tonesHz.size(); ++i)
        {
            const auto start = channel.begin() + zarvek::test::tones::analysedStart (latency, rate, i);
            read.push_back (zarvek::test::readHarmonics (std::vector<float> (start, start + rate), tonesHz[i], rate).thd);
        }
        return read;
    }
};

TEST_P (PreFidelity, NormalDistortsAsHighDoes)
{
    for (const auto level : levelsDbfs)
    {
        const auto normal = thd (level, {});
        const auto high = thd (level, { "--offline" });
        for (size_t i = 0; i < tonesHz.size(); ++i)
            if (std::max (normal[i], high[i]) > inaudibleDbc)
                EXPECT_NEAR (normal[i], high[i], pairDb) << tonesHz[i] << " Hz at " << level << " dBFS";
    }
}

// The characters whose two files distort alike through the PRE; the models report
// (resources/models-report.md) holds every character's figures.
INSTANTIATE_TEST_SUITE_P (ModelFiles, PreFidelity, testing::Values ("GR"),
                          [] (const testing::TestParamInfo<const char*>& info)
                          { return zarvek::test::alphanumericNameOf (std::string ("Preamp") + info.param); });
} // namespace
