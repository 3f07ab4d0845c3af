#include "resources/EmbeddedModels.h"
#include "support/audio/Harmonics.h"

#include "nam/loading/container.h"
#include "nam/get_dsp.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Each model file against the device it was trained on, on a short grid of the cells
// tools/models/measure_fidelity.py reads (sines at 100 Hz, 1 kHz and 3 kHz from -36 to
// +3 dBFS): how much it distorts, and how, at ordinary levels as when driven; and on
// cells beside that grid, which training does not hold the files to: between its
// frequencies and levels, beyond them, and the intermodulation of a pair of tones. The
// devices' cells come from the reference stages themselves (device-harmonics.json,
// written by that tool), never from a model.

namespace
{
using zarvek::test::EmbeddedModel;
using zarvek::test::HarmonicsDb;

// The goals, cell by cell: THD within closeDb of the device's where that is audible,
// within nearDb where it is faint, under quietCeilingDbc where the device is cleaner
// still; the 2nd and 3rd harmonics within harmonicDb where the device's are audible;
// intermodulation held as THD is. The BUS's ECO width is held to its THD within nearDb
// alone.
constexpr double audibleDbc = -60.0, faintDbc = -80.0;
constexpr double closeDb = 3.0, nearDb = 6.0, quietCeilingDbc = -74.0, harmonicDb = 4.0;

const double frequenciesHz[] { 100.0, 1000.0, 3000.0 };
const double levelsDbfs[] { -36.0, -24.0, -12.0, -6.0, 0.0 };

// Beside the grid: sines between its frequencies and levels and beyond them (the bass
// between the lowest frequencies training draws, the treble over its 6 kHz, quieter
// than it plays), and the pair no training sees.
const std::pair<double, double> besideSines[] {
    { 30.0, -17.0 },   { 30.0, -42.0 },   { 350.0, -29.0 }, { 350.0, -8.0 }, { 2200.0, -42.0 },
    { 2200.0, -17.0 }, { 6500.0, -29.0 }, { 9000.0, -8.0 },
};
// Louder than the grid only for the BUS, which drives its transformer up to 8 dB past
// full scale (the PRE's limiter lets at most +2.6 dBFS into its model).
const char* const busDevice = "V600Transformer";
const std::pair<double, double> busLouderSines[] { { 30.0, 6.0 }, { 9000.0, 6.0 } };
const double intermodulationLevelsDbfs[] { -24.0, -12.0 };
// As SMPTE reads it: 60 Hz and 7 kHz at four to one, peaking at the cell's level.
constexpr double intermodulationLowHz = 60.0, intermodulationHighHz = 7000.0, intermodulationRatio = 4.0;

// Prime periods of about 10 Hz of resolution; longer than either rate's receptive
// field is each signal's settling.
int periodAt (double rate) { return rate == 48000.0 ? 4801 : 9601; }
constexpr double settleSeconds = 0.5;
// The report's figures are rounded to a tenth of a dB, and read through the model
// renderer rather than this loop.
constexpr double measureSlackDb = 0.2;
constexpr int block = 512;

enum class Width { full, eco };

struct FidelityCase
{
    const char* fileName;
    const char* device;
    Width width;
    /** How far the file may still lie outside its goals on the short grid, and beside it,
        in dB: 0 for a file that follows its device on every cell; for one that does not
        yet, its figure as the model report measured it, so that no later file may stray
        further. */
    double allowedMissDb, allowedBesideMissDb;
};

struct Tone
{
    double hz, amplitude;
};

/** A steady signal and what is read of its response: THD, H2 and H3 of a sine, or the
    intermodulation of a pair (a record of one). */
struct Cell
{
    std::string label;
    std::vector<Tone> tones;
};

using Record = std::vector<double>;

double amplitudeOf (double dbfs) { return std::pow (10.0, dbfs / 20.0); }

std::string levelLabel (double levelDbfs)
{
    std::ostringstream label;
    label << (levelDbfs >= 0.0 ? "+" : "") << levelDbfs << " dBFS";
    return label.str();
}

Cell sineCell (double hz, double levelDbfs)
{
    std::ostringstream label;
    label << hz << " Hz " << levelLabel (levelDbfs);
    return { label.str(), { { hz, amplitudeOf (levelDbfs) } } };
}

Cell intermodulationCell (double levelDbfs)
{
    const auto low = amplitudeOf (levelDbfs) * intermodulationRatio / (intermodulationRatio + 1.0);
    return { "IMD 60 Hz/7 kHz " + levelLabel (levelDbfs),
             { { intermodulationLowHz, low }, { intermodulationHighHz, low / intermodulationRatio } } };
}

std::vector<Cell> gridCells()
{
    std::vector<Cell> cells;
    for (const auto hz : frequenciesHz)
        for (const auto level : levelsDbfs)
            cells.push_back (sineCell (hz, level));
    return cells;
}

std::vector<Cell> besideCells (const std::string& device)
{
    std::vector<Cell> cells;
    for (const auto& [hz, level] : besideSines)
        cells.push_back (sineCell (hz, level));
    if (device == busDevice)
        for (const auto& [hz, level] : busLouderSines)
            cells.push_back (sineCell (hz, level));
    for (const auto level : intermodulationLevelsDbfs)
        cells.push_back (intermodulationCell (level));
    return cells;
}

Record deviceCell (const std::string& deviceKey, const std::string& cell)
{
    static const auto devices = []
    {
        std::ifstream in (std::string (ZARVEK_TRAINED_OUTPUTS_DIR) + "/device-harmonics.json");
        if (! in)
            throw std::runtime_error ("cannot open device-harmonics.json");
        return nlohmann::json::parse (in);
    }();
    return devices.at (deviceKey).at (cell).get<Record>();
}

const EmbeddedModel& embedded (const std::string& fileName)
{
    for (const auto& model : zarvek::test::embeddedModels())
        if (model.fileName == fileName)
            return model;
    throw std::invalid_argument ("no embedded model " + fileName);
}

/** Every cell through the engine: each signal settles, then one period of its steady
    response is read. */
std::map<std::string, Record> measure (const EmbeddedModel& model, Width width, const std::vector<Cell>& cells)
{
    auto dsp = nam::load_dsp (nlohmann::json::parse (model.data, model.data + model.size), false);
    auto& container = dynamic_cast<nam::container::ContainerModel&> (*dsp);
    container.set_slimmable_size (width == Width::full ? 1.0 : 0.0);
    container.reset (model.sampleRate, block);

    const auto period = periodAt (model.sampleRate);
    const auto cyclesOf = [&] (double hz) { return static_cast<int> (std::lround (hz * period / model.sampleRate)); };
    std::map<std::string, Record> measured;
    for (const auto& cell : cells)
    {
        const auto frames = (static_cast<int> (settleSeconds * model.sampleRate) / period + 1) * period;
        std::vector<float> input (static_cast<size_t> (frames)), output (input.size());
        for (int n = 0; n < frames; ++n)
        {
            double sum = 0.0;
            for (const auto& tone : cell.tones)
                sum += tone.amplitude * std::sin (2.0 * M_PI * cyclesOf (tone.hz) * (n % period) / period);
            input[(size_t) n] = static_cast<float> (sum);
        }
        for (int done = 0; done < frames; done += block)
        {
            float* in = input.data() + done;
            float* out = output.data() + done;
            container.process (&in, &out, std::min (block, frames - done));
        }
        const std::vector<float> steady (output.end() - period, output.end());
        if (cell.tones.size() == 1)
        {
            const auto read = zarvek::test::readHarmonics (steady, cyclesOf (cell.tones[0].hz), model.sampleRate);
            measured[cell.label] = { read.thd, read.second, read.third };
        }
        else
        {
            measured[cell.label] = { zarvek::test::readIntermodulation (steady, cyclesOf (cell.tones[0].hz),
                                                                        cyclesOf (cell.tones[1].hz)) };
        }
    }
    return measured;
}

/** How far a model's THD lies outside its goal against the device's (0 within it). */
double thdMiss (double modelDbc, double deviceDbc, double tolerance)
{
    if (deviceDbc > audibleDbc)
        return std::max (0.0, std::abs (modelDbc - deviceDbc) - tolerance);
    if (deviceDbc > faintDbc)
        return std::max (0.0, std::abs (modelDbc - deviceDbc) - nearDb);
    return std::max (0.0, modelDbc - quietCeilingDbc);
}

double harmonicMiss (double modelDbc, double deviceDbc)
{
    return deviceDbc > audibleDbc ? std::max (0.0, std::abs (modelDbc - deviceDbc) - harmonicDb) : 0.0;
}

/** The largest miss of a cell: a sine's THD, H2 and H3, or a pair's intermodulation
    (held as THD is); the ECO width's THD alone. */
double cellMiss (const Record& model, const Record& device, Width width)
{
    if (width == Width::eco || model.size() == 1)
        return thdMiss (model[0], device[0], width == Width::eco ? nearDb : closeDb);
    return std::max ({ thdMiss (model[0], device[0], closeDb), harmonicMiss (model[1], device[1]),
                       harmonicMiss (model[2], device[2]) });
}

class ModelFidelity : public testing::TestWithParam<FidelityCase>
{
protected:
    void expectNoCellStrays (const std::vector<Cell>& cells, double allowedMissDb) const
    {
        const auto& model = embedded (GetParam().fileName);
        const auto deviceKey = std::string (GetParam().device) + (model.sampleRate == 48000.0 ? " 48000" : " 96000");
        for (const auto& [cell, read] : measure (model, GetParam().width, cells))
        {
            const auto device = deviceCell (deviceKey, cell);
            EXPECT_LE (cellMiss (read, device, GetParam().width), allowedMissDb + measureSlackDb)
                << cell << ": model " << testing::PrintToString (read) << ", device " << testing::PrintToString (device);
        }
    }
};

TEST_P (ModelFidelity, NoCellStraysFurtherFromTheDeviceThanAllowed)
{
    expectNoCellStrays (gridCells(), GetParam().allowedMissDb);
}

TEST_P (ModelFidelity, NoCellBesideTheGridStraysFurtherThanAllowed)
{
    expectNoCellStrays (besideCells (GetParam().device), GetParam().allowedBesideMissDb);
}

std::string caseName (const testing::TestParamInfo<FidelityCase>& info)
{
    return zarvek::test::stemOf (info.param.fileName) + (info.param.width == Width::eco ? "Eco" : "");
}

// Every file, at each width a quality plays; the models report
// (resources/models-report.md) holds each file's worst cell on the whole grid.
const FidelityCase cases[] = {
    { "Discrete12Normal48.json", "Discrete12", Width::full, 3.3, 33.8 },
    { "DadereRurDiscrete12Atomic96A2.json", "Discrete12", Width::full, 0.0, 37.0 },
    { "TransformerNormal48.json", "Transformer", Width::full, 0.8, 40.4 },
    { "DadereRurTransformerAtomic96A2.json", "Transformer", Width::full, 6.4, 40.7 },
    { "GraphiteRackNormal48.json", "GraphiteRack", Width::full, 0.0, 19.8 },
    { "DadereRurGraphiteRackAtomic96A2.json", "GraphiteRack", Width::full, 1.9, 13.7 },
    { "PureOneNormal48.json", "PureOne", Width::full, 2.3, 12.7 },
    { "DadereRurPureOneAtomic96A2.json", "PureOne", Width::full, 0.1, 7.5 },
    { "ClassA73Normal48.json", "ClassA73", Width::full, 1.6, 42.4 },
    { "DadereRurClassA73Atomic96A2.json", "ClassA73", Width::full, 0.0, 43.4 },
    { "Vintage25Normal48.json", "Vintage25", Width::full, 3.4, 9.1 },
    { "DadereRurVintage25Atomic96A2.json", "Vintage25", Width::full, 3.0, 28.1 },
    { "RedChannelNormal48.json", "RedChannel", Width::full, 3.9, 17.7 },
    { "DadereRurRedChannelAtomic96A2.json", "RedChannel", Width::full, 7.0, 19.9 },
    { "Console4KNormal48.json", "Console4K", Width::full, 15.0, 24.0 },
    { "DadereRurConsole4KAtomic96A2.json", "Console4K", Width::full, 1.6, 66.5 },
    { "V600TransformerNormal48.json", "V600Transformer", Width::full, 4.2, 4.9 },
    { "V600TransformerNormal48.json", "V600Transformer", Width::eco, 54.2, 73.2 },
    { "VuzizaDorV600TransformerAtomic96A2.json", "V600Transformer", Width::full, 2.5, 9.2 },
};

INSTANTIATE_TEST_SUITE_P (Resources, ModelFidelity, testing::ValuesIn (cases), caseName);

TEST (HarmonicReader, ReadsHandMadeHarmonicsAtTheirLevels)
{
    struct Case
    {
        std::vector<std::pair<int, double>> harmonics;
        double hz;
        HarmonicsDb expected;
    };
    const auto floor = zarvek::test::harmonicsFloorDb;
    const Case cases[] {
        { { { 1, 1.0 }, { 2, 0.01 } }, 1000.0, { -40.0, -40.0, floor } },
        { { { 1, 0.5 }, { 3, 0.005 } }, 1000.0, { -40.0, floor, -40.0 } },
        { { { 1, 1.0 }, { 2, 0.003 }, { 3, 0.004 } }, 1000.0, { 20.0 * std::log10 (0.005), 20.0 * std::log10 (0.003), 20.0 * std::log10 (0.004) } },
        // 3 kHz: its 7th lies at 21 kHz, above the counted band
        { { { 1, 1.0 }, { 2, 0.001 }, { 7, 0.1 } }, 3000.0, { -60.0, -60.0, floor } },
        { {}, 1000.0, { floor, floor, floor } },
    };
    constexpr double rate = 48000.0;
    const auto period = periodAt (rate);
    for (const auto& c : cases)
    {
        const auto cycles = static_cast<int> (std::lround (c.hz * period / rate));
        std::vector<float> samples (static_cast<size_t> (period), 0.0f);
        for (int n = 0; n < period; ++n)
            for (const auto& [order, amplitude] : c.harmonics)
                samples[(size_t) n] += static_cast<float> (amplitude * std::sin (2.0 * M_PI * order * cycles * n / period));
        const auto read = zarvek::test::readHarmonics (samples, cycles, rate);
        EXPECT_NEAR (read.thd, c.expected.thd, 1.0e-3);
        EXPECT_NEAR (read.second, c.expected.second, 1.0e-3);
        EXPECT_NEAR (read.third, c.expected.third, 1.0e-3);
    }
}

TEST (IntermodulationReader, ReadsHandMadeSidebandsAgainstTheHighTone)
{
    struct Case
    {
        std::vector<std::pair<int, double>> sidebands; // (offset in multiples of the low tone, amplitude)
        double expectedDb;
    };
    const Case cases[] {
        { { { 1, 0.01 } }, -40.0 },
        { { { -1, 0.01 }, { 1, 0.01 } }, 10.0 * std::log10 (2.0e-4) },
        { { { -2, 0.001 }, { 2, 0.001 } }, 10.0 * std::log10 (2.0e-6) },
        { { { 3, 0.1 } }, zarvek::test::harmonicsFloorDb }, // past the pairs read
    };
    constexpr double rate = 48000.0;
    const auto period = periodAt (rate);
    const auto low = static_cast<int> (std::lround (intermodulationLowHz * period / rate));
    const auto high = static_cast<int> (std::lround (intermodulationHighHz * period / rate));
    for (const auto& c : cases)
    {
        std::vector<float> samples (static_cast<size_t> (period));
        for (int n = 0; n < period; ++n)
        {
            // A 2nd harmonic of the low tone is no intermodulation.
            double sum = 0.4 * std::sin (2.0 * M_PI * low * n / period) + 0.004 * std::sin (2.0 * M_PI * 2 * low * n / period)
                       + std::sin (2.0 * M_PI * high * n / period);
            for (const auto& [offset, amplitude] : c.sidebands)
                sum += amplitude * std::sin (2.0 * M_PI * (high + offset * low) * n / period);
            samples[(size_t) n] = static_cast<float> (sum);
        }
        EXPECT_NEAR (zarvek::test::readIntermodulation (samples, low, high), c.expectedDb, 1.0e-3);
    }
}

TEST (ThdGoal, HoldsAModelToItsDevicesDistortion)
{
    struct Case
    {
        double model, device, tolerance, miss;
    };
    const Case cases[] {
        { -40.0, -42.0, closeDb, 0.0 }, { -40.0, -45.0, closeDb, 2.0 }, { -60.0, -70.0, closeDb, 4.0 },
        { -76.0, -120.0, closeDb, 0.0 }, { -70.0, -120.0, closeDb, 4.0 }, { -160.0, -50.0, closeDb, 107.0 },
        { -45.0, -50.0, nearDb, 0.0 },  { -42.0, -50.0, nearDb, 2.0 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (thdMiss (c.model, c.device, c.tolerance), c.miss) << c.model << " against " << c.device;
}
} // namespace
