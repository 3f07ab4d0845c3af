// The whole PRE processor, as a host drives it: 48 kHz, stereo, blocks of 512,
// each character at the realtime qualities NORMAL and HIGH (HIGH runs what an offline
// bounce at HIGH runs). Prints the real-time factor (audio seconds per second of the
// thread's processor time), the share of that time spent in the character's neural
// model bank, and how the rest of the processor compares with the model ("rest /
// model") and the worst block's share of its real-time budget beside the average; then,
// per quality, the median real-time factor of the characters and its share of the
// ceiling (Ceiling.h).
//
// The model share is timed on a twin of the character's model bank, block by
// block in turn with the processor; each figure is the median over the blocks.
// Preamp and quality labels as arguments ("12 NORMAL") run only those. Characters whose embedded models do not load
// run with stand-in models of the embedded shape (same architecture and size,
// made-up weights) put into their bank after preparation, so the whole model
// path runs as it would with the real ones; those rows are marked "est.".

#include "Ceiling.h"
#include "Median.h"
#include "Playback.h"
#include "Program.h"
#include "Ratios.h"
#include "ThreadClock.h"
#include "plugins/DadereRur/engine/plugin/DadereRurAudioProcessor.h"
#include "plugins/DadereRur/engine/plugin/PreampModelData.h"
#include "support/nam/ModelFiles.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include <algorithm>

namespace
{
using namespace zarvek::bench;

constexpr const char* preampLabels[] = { "12", "TR", "GR", "P1", "73", "25", "RED", "4K" };
constexpr int normal = 1;
/** The processor outside its model at NORMAL costs at most this share of the model. */
constexpr double restGoal = 0.33;

/** The shares of the ceiling to reach at NORMAL and HIGH. */
struct CeilingGoal
{
    double value;
    const char* text;
};
constexpr CeilingGoal ceilingGoals[] = { { 0.0, nullptr }, { 0.40, ">= 0.40" }, { 0.20, ">= 0.20" } };

/** Measured blocks between two samples of the FMA peak. */
constexpr int blocksPerPeakSample = 16;


/** Medians over the blocks: a machine shared with other work slows some
    blocks, rarely the middle ones. */
struct Figures
{
    zarvek::bench::Spread whole; ///< seconds of one block of the whole processor
    double modelShare = 0.0;   ///< of the model bank in a block
    zarvek::bench::Spread restPerModel; ///< everything else against the model bank
    zarvek::bench::BlockBudget budget;
    bool estimated = false;
};

using zarvek::bench::median;

/** The files a bank prepares from: a character's embedded pair, or the stand-ins. */
struct ModelFiles
{
    std::string standIn96, standIn48;
    zarvek::pre::PreampModelFiles files;

    explicit ModelFiles (int preamp, bool embedded)
    {
        if (embedded)
        {
            files = zarvek::pre::embeddedPreampModelFiles (preamp);
            return;
        }
        standIn96 = zarvek::test::preampContainerFile (96000.0, 96).dump();
        standIn48 = zarvek::test::preampContainerFile (48000.0, 48).dump();
        files.rate96 = { standIn96.data(), standIn96.size() };
        files.rate48 = { standIn48.data(), standIn48.size() };
    }

    bool prepare (zarvek::NeuralModelBank& bank) const
    {
        return bank.prepare (rate, blockSize, files.rate96.data, files.rate96.size, files.rate48.data, files.rate48.size, "Bench", false);
    }
};

/** Whole processor and, block by block in turn, a twin of its model bank on the
    same program: a busy machine then slows both alike. */
Figures measure (int preamp, int quality, zarvek::bench::PeakSamples& peaks)
{
    constexpr int ready = 2;

    zarvek::DadereRurAudioProcessor processor;
    setPlain (processor, "model", static_cast<float> (preamp));
    setPlain (processor, "eco", 0.0f);
    setPlain (processor, "realtimeQuality", quality == 2 ? 1.0f : 0.0f);
    processor.prepareToPlay (rate, blockSize);

    Figures figures;
    figures.estimated = ! processor.isPreampModelReady (preamp);
    const ModelFiles files (preamp, ! figures.estimated);
    if (figures.estimated)
    {
        if (! files.prepare (*processor.getModelBank (preamp)))
            return figures;
        processor.getModelLoadStates()[static_cast<size_t> (preamp)].store (ready);
    }

    zarvek::NeuralModelBank twin;
    if (! files.prepare (twin))
        return figures;

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (channels, blockSize), modelBlock (channels, blockSize);
    const auto warmUp = static_cast<long long> (warmUpSeconds * rate / blockSize);
    const auto blocks = static_cast<long long> (audioSeconds * rate / blockSize);
    std::vector<double> whole, share, restPerModel;
    for (long long b = 0; b < warmUp + blocks; ++b)
    {
        zarvek::bench::fillProgram (block, b * blockSize, rate);
        modelBlock.makeCopyOf (block, true);

        const double start = threadSeconds();
        processor.processBlock (block, midi);
        const double between = threadSeconds();
        twin.process (modelBlock, channels, quality, false);
        const double end = threadSeconds();

        if (b >= warmUp)
        {
            if ((b - warmUp) % blocksPerPeakSample == 0)
                peaks.sample();
            const double wholeSeconds = between - start;
            const double modelSeconds = end - between;
            whole.push_back (wholeSeconds);
            share.push_back (modelSeconds / wholeSeconds);
            restPerModel.push_back ((wholeSeconds - modelSeconds) / modelSeconds);
        }
    }
    figures.whole = zarvek::bench::spreadOf (whole);
    figures.modelShare = median (share);
    figures.restPerModel = zarvek::bench::spreadOf (restPerModel);
    figures.budget = zarvek::bench::BlockBudget::of (whole, blockSize / rate);
    return figures;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    std::printf ("PRE processor, %.0f Hz, %d channels, blocks of %d, %.0f s of program per run, thread processor time\n", rate, channels, blockSize,
                 audioSeconds);
    std::printf ("%-6s %-7s %14s %19s %12s %13s %15s\n", "preamp", "quality", "real time x", "quartiles", "model share", "rest / model",
                 "budget avg/worst");

    zarvek::bench::PeakSamples peaks;
    std::vector<double> realTimes[3];
    std::vector<zarvek::bench::BlockBudget> budgets[3];
    auto realTimeOf = [] (double blockSeconds) { return blockSeconds > 0.0 ? blockSize / rate / blockSeconds : 0.0; };
    for (int preamp = 0; preamp < 8; ++preamp)
        for (const int quality : { 1, 2 })
        {
            if (! wanted (preampLabels, 8, preamp, argc, argv) || ! wanted (qualityLabels, 3, quality, argc, argv))
                continue;
            const auto f = measure (preamp, quality, peaks);
            const double realTime = realTimeOf (f.whole.median);
            realTimes[quality].push_back (realTime);
            budgets[quality].push_back (f.budget);
            std::printf ("%-6s %-7s %9.1fx %4s %8.1f-%5.1fx %11.0f%% %13.2f %7.3f/%.3f\n", preampLabels[preamp], qualityLabels[quality], realTime,
                         f.estimated ? "est." : "", realTimeOf (f.whole.highQuartile), realTimeOf (f.whole.lowQuartile), f.modelShare * 100.0,
                         f.restPerModel.median, f.budget.average, f.budget.worst);
            if (quality == normal)
            {
                char what[64], spread[64];
                std::snprintf (what, sizeof (what), "PRE %s rest / model, NORMAL%s", preampLabels[preamp], f.estimated ? " (est.)" : "");
                std::snprintf (spread, sizeof (spread), "quartiles over the blocks %.2f-%.2f", f.restPerModel.lowQuartile, f.restPerModel.highQuartile);
                zarvek::bench::recordRatio (what, "<= 0.33", f.restPerModel.median, f.restPerModel.median <= restGoal, spread);
            }
        }

    std::printf ("\n");
    for (const int quality : { 1, 2 })
    {
        const auto& measured = realTimes[quality];
        if (measured.empty())
            continue;
        const zarvek::bench::RealTime realTime { zarvek::bench::median (measured), *std::min_element (measured.begin(), measured.end()),
                                                 *std::max_element (measured.begin(), measured.end()), "characters",
                                                 zarvek::bench::BlockBudget::ofRuns (budgets[quality]) };
        const std::string what = std::string ("PRE ") + qualityLabels[quality];
        zarvek::bench::recordShareOfCeiling (what.c_str(), realTime, peaks, ceilingGoals[quality].value, ceilingGoals[quality].text);
    }
    return 0;
}
