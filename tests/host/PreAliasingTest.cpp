#include "HostTool.h"
#include "ToneTrain.h"
#include "WorstSpur.h"

#include <cmath>
#include <string>
#include <vector>

// The model files' aliasing through the built bundle, on a short grid of the cells
// where it is worst: hot tones from 7 to 19 kHz, driven hard, at 44.1 and 48 kHz.
// tools/models/measure_aliasing.py reads the whole grid (every kHz from 4 to 20, four
// levels, three Inputs, three host rates) the same way, for the model report.

namespace
{
using zarvek::test::Audio;
using zarvek::test::hostJson;

const std::string preBundle = ZARVEK_PRE_BUNDLE;

/** The worst spur a quality may play, relative to its tone: NORMAL's with a decibel
    of margin over the -40 dBc it must not pass. */
constexpr double normalAimDbc = -41.0, highAimDbc = -50.0;

struct Quality
{
    const char* name;
    std::vector<std::string> options;
    double aimDbc;
};

const Quality normal { "NORMAL", {}, normalAimDbc };
const Quality high { "HIGH", { "--offline" }, highAimDbc };
// The PRE without its model: where it aliases above an aim on its own, no model
// file can meet that aim, and the cell is left out.
const Quality eco { "ECO", { "--param", "Eco Quality=On" }, 0.0 };

struct AliasingCase
{
    const char* preamp;
    const Quality* quality;
};

// The characters whose files keep their quality's aim on every cell of the whole
// grid. GR's misses are its own shaper's high harmonics folded back, which it plays
// without its model too (read against a quieter tone), and 4K's 48 kHz file folds
// its second harmonic beside a 16 kHz tone at NORMAL: no file within its error limit
// keeps that one out.
const AliasingCase cases[] = {
    { "12", &normal }, { "TR", &normal }, { "P1", &normal }, { "73", &normal }, { "25", &normal }, { "RED", &normal },
    { "12", &high },   { "TR", &high },   { "P1", &high },   { "73", &high },   { "25", &high },   { "RED", &high },
    { "4K", &high },
};

struct Drive
{
    double peakDbfs;
    int inputDb;
};

// A full-scale tone at Input 0 and +6, and one 3 dB below it at Input +12: a model's
// aliases do not grow with its drive alone (RED's once peaked at Input 0).
const Drive drives[] = { { 0.0, 0 }, { 0.0, 6 }, { -3.0, 12 } };
const int hostRates[] = { 44100, 48000 };
const int tonesKhz[] = { 7, 11, 13, 16, 19 };

bool isPrime (int n)
{
    for (int divisor = 2; divisor * divisor <= n; ++divisor)
        if (n % divisor == 0)
            return false;
    return n > 1;
}

/** A cell plays its round tone and the first prime above it: a round tone's
    aliases can land on its harmonics, a prime's land beside them. */
std::vector<int> cellTones (int khz)
{
    int prime = khz * 1000 + 1;
    while (! isPrime (prime))
        ++prime;
    return { khz * 1000, prime };
}

std::string caseName (const testing::TestParamInfo<AliasingCase>& info)
{
    return zarvek::test::alphanumericNameOf (std::string ("Preamp") + info.param.preamp + info.param.quality->name);
}

class PreAliasing : public zarvek::test::BundleTest, public testing::WithParamInterface<AliasingCase>
{
protected:
    /** The worst spur of each cell's tones (the louder of the two), left channel. */
    std::vector<zarvek::test::Spur> worstSpurs (const Quality& quality, const Drive& drive, int rate)
    {
        std::vector<int> tones;
        for (const auto khz : tonesKhz)
            for (const auto tone : cellTones (khz))
                tones.push_back (tone);
        const auto source = file ("tones.wav"), output = file ("out.wav");
        zarvek::test::writeWav (source, zarvek::test::tones::toneTrain (tones, drive.peakDbfs, rate));
        std::vector<std::string> arguments { "render", preBundle, source, output, "--rate", std::to_string (rate),
                                             "--param", std::string ("Preamp=") + GetParam().preamp, "--param",
                                             "Input=" + std::to_string (drive.inputDb) };
        arguments.insert (arguments.end(), quality.options.begin(), quality.options.end());
        const auto latency = hostJson (arguments)["latency"].get<int>();
        const auto channel = zarvek::test::readWav (output).channels.at (0);

        std::vector<zarvek::test::Spur> cells;
        for (size_t i = 0; i < tones.size(); ++i)
        {
            const auto start = channel.begin() + zarvek::test::tones::analysedStart (latency, rate, i);
            const auto spur = zarvek::test::worstSpur (std::vector<float> (start, start + rate), tones[i], rate);
            if (i % 2 == 0)
                cells.push_back (spur);
            else if (spur.dbc > cells.back().dbc)
                cells.back() = spur;
        }
        return cells;
    }
};

TEST_P (PreAliasing, EveryCellKeepsItsQualitysAim)
{
    const auto& quality = *GetParam().quality;
    for (const auto rate : hostRates)
        for (const auto& drive : drives)
        {
            const auto withoutModel = worstSpurs (eco, drive, rate);
            const auto withModel = worstSpurs (quality, drive, rate);
            for (size_t cell = 0; cell < withModel.size(); ++cell)
            {
                if (withoutModel[cell].dbc >= quality.aimDbc)
                    continue;
                EXPECT_LE (withModel[cell].dbc, quality.aimDbc)
                    << tonesKhz[cell] << " kHz " << drive.peakDbfs << " dBFS, Input " << drive.inputDb << " dB, " << rate
                    << " Hz: spur at " << withModel[cell].hz << " Hz (ECO " << withoutModel[cell].dbc << " dBc)";
            }
        }
}

INSTANTIATE_TEST_SUITE_P (ModelFiles, PreAliasing, testing::ValuesIn (cases), caseName);

/** Hand-made seconds: a unit sine with components of known level beside it. */
TEST (WorstSpur, ReadsTheSpursTheDenseGridCounts)
{
    struct Component
    {
        int hz;
        double dbc;
    };
    struct Case
    {
        const char* what;
        int rate, toneHz;
        std::vector<Component> components;
        double dbc;
        int hz;
    };
    const Case spurCases[] = {
        { "a spur 3 Hz beside a harmonic", 44100, 5003, { { 15009, -20.0 }, { 15012, -45.0 }, { 7000, -60.0 } }, -45.0, 15012 },
        // 2 x 14701 = 29402 Hz folds to 44100 - 29402 = 14698 Hz, beside the tone.
        { "a harmonic above Nyquist, folded", 44100, 14701, { { 29402, -40.0 } }, -40.0, 14698 },
        { "a spur at the band's edge; one above it is not heard", 48000, 9001, { { 20000, -50.0 }, { 20010, -30.0 } }, -50.0, 20000 },
        // Spurs 2 Hz apart beat as one: amplitudes 1 and 0.5 (times -60 dBc) sum to 1.5.
        { "spurs that beat, summed", 48000, 9001, { { 5000, -60.0 }, { 5002, -60.0 + 20.0 * std::log10 (0.5) } },
          -60.0 + 20.0 * std::log10 (1.5), 5000 },
    };
    for (const auto& c : spurCases)
    {
        SCOPED_TRACE (c.what);
        std::vector<float> second ((size_t) c.rate);
        for (int n = 0; n < c.rate; ++n)
        {
            double sample = std::sin (2.0 * M_PI * c.toneHz * n / c.rate);
            for (size_t k = 0; k < c.components.size(); ++k)
                sample += std::pow (10.0, c.components[k].dbc / 20.0) * std::sin (2.0 * M_PI * c.components[k].hz * n / c.rate + 0.7 * (double) k);
            second[(size_t) n] = static_cast<float> (sample);
        }
        const auto spur = zarvek::test::worstSpur (second, c.toneHz, c.rate);
        EXPECT_NEAR (spur.dbc, c.dbc, 0.01);
        EXPECT_EQ (spur.hz, c.hz);
    }
}
} // namespace
