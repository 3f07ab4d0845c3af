// The whole BUS processor, as a host drives it: 48 kHz, stereo, blocks of 512,
// at the realtime qualities ECO, NORMAL and HIGH. Prints the real-time factor
// (audio seconds per second of one thread), the shares of that time spent in
// the transformer model bank, the convolution and the 4x oversampled
// saturation, and how everything outside the model and the convolution
// compares with the model ("rest / model"; the goal is below 1); at ECO and NORMAL
// also the share of the ceiling (Ceiling.h). Times are the thread's processor time.
//
// The shares are timed on twins of those stages, block by block in turn with
// the processor on the same programme; each figure is the median over the
// blocks. Quality labels as arguments ("NORMAL") run only those.

#include "Ceiling.h"
#include "Median.h"
#include "Playback.h"
#include "Ratios.h"
#include "ThreadClock.h"
#include "plugins/VuzizaDor/engine/plugin/BusResources.h"
#include "plugins/VuzizaDor/engine/dsp/saturation/DriveStage.h"
#include "plugins/VuzizaDor/engine/dsp/saturation/SaturationStage.h"
#include "plugins/VuzizaDor/engine/plugin/VuzizaDorAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
using namespace zarvek::bench;

/** What the chain outside its model and convolution may cost against the model, per quality. */
struct RestGoal
{
    const char* text;
    double value;
};
constexpr RestGoal restGoals[] = { { "<= 0.70", 0.7 }, { "<= 0.33", 0.33 }, { nullptr, 0.0 } };
/** The share of the ceiling to reach, per quality. */
constexpr RestGoal ceilingGoals[] = { { ">= 0.60", 0.6 }, { ">= 0.30", 0.3 }, { nullptr, 0.0 } };

/** Measured blocks between two samples of the FMA peak. */
constexpr int blocksPerPeakSample = 16;

/** A mix: a plucked bass line, a two-note chord and a noisy hat. */
void fillProgramme (juce::AudioBuffer<float>& block, long long firstSample, juce::Random& random)
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        const double t = static_cast<double> (firstSample + i) / rate;
        const double pluck = std::exp (-std::fmod (t * 2.0, 1.0) * 4.0);
        const double hat = std::exp (-std::fmod (t * 8.0, 1.0) * 30.0) * (random.nextDouble() - 0.5);
        const auto value = 0.35 * std::sin (twoPi * 55.0 * t) * pluck + 0.15 * (std::sin (twoPi * 220.0 * t) + std::sin (twoPi * 277.2 * t));
        block.setSample (0, i, static_cast<float> (value + 0.2 * hat));
        block.setSample (1, i, static_cast<float> (0.9 * value - 0.2 * hat));
    }
}

using zarvek::bench::median;

struct Figures
{
    zarvek::bench::Spread whole; ///< seconds of one block of the whole processor
    double modelShare = 0.0, convolutionShare = 0.0, saturationShare = 0.0;
    zarvek::bench::Spread restPerModel; ///< everything but the model and the convolution, against the model
    zarvek::bench::BlockBudget budget;
};

/** The whole processor and, block by block in turn, twins of its model bank,
    its drive stage and its saturation stage on the same programme: a busy
    machine then slows all alike. */
Figures measure (int quality, zarvek::bench::PeakSamples& peaks)
{
    zarvek::VuzizaDorAudioProcessor processor;
    auto& realtimeQuality = *processor.parameters.getParameter ("realtimeQuality");
    realtimeQuality.setValueNotifyingHost (realtimeQuality.convertTo0to1 (static_cast<float> (quality)));
    processor.prepareToPlay (rate, blockSize);

    const zarvek::StageSpec spec { rate, blockSize, channels };
    const auto models = zarvek::bus::embeddedTransformerModels();
    zarvek::NeuralModelBank model;
    model.prepare (rate, blockSize, models.data96, models.size96, models.data48, models.size48, "Bench", true);
    zarvek::bus::DriveStage drive (zarvek::bus::embeddedImpulseResponse());
    drive.prepare (spec);
    zarvek::bus::SaturationStage saturation;
    saturation.prepare (spec);
    // The default "drive" and a middling effective load for the saturation; all of it for the convolution.
    zarvek::bus::PieceContext saturationPiece, drivePiece;
    saturationPiece.drive = zarvek::bus::HopCourse::throughout (zarvek::PieceRamp::steady (0.1f));
    saturationPiece.effectiveLoad = zarvek::bus::HopCourse::throughout (zarvek::PieceRamp::steady (0.3f));
    drivePiece.drive = zarvek::bus::HopCourse::throughout (zarvek::PieceRamp::steady (1.0f));

    juce::MidiBuffer midi;
    juce::Random random (1);
    juce::AudioBuffer<float> block (channels, blockSize), twinBlock (channels, blockSize);
    const auto warmUp = static_cast<long long> (warmUpSeconds * rate / blockSize);
    const auto blocks = static_cast<long long> (audioSeconds * rate / blockSize);
    std::vector<double> whole, modelShare, convolutionShare, saturationShare, restPerModel;
    for (long long b = 0; b < warmUp + blocks; ++b)
    {
        fillProgramme (block, b * blockSize, random);

        twinBlock.makeCopyOf (block, true);
        const double copied = threadSeconds();
        processor.processBlock (block, midi);
        const double afterWhole = threadSeconds();
        model.process (twinBlock, channels, quality, false);
        const double afterModel = threadSeconds();
        drive.process (twinBlock, drivePiece);
        const double afterDrive = threadSeconds();
        saturation.process (twinBlock, saturationPiece);
        const double afterSaturation = threadSeconds();

        if (b < warmUp)
            continue;
        if ((b - warmUp) % blocksPerPeakSample == 0)
            peaks.sample();
        const double wholeSeconds = afterWhole - copied;
        const double modelSeconds = afterModel - afterWhole;
        const double convolutionSeconds = afterDrive - afterModel;
        whole.push_back (wholeSeconds);
        modelShare.push_back (modelSeconds / wholeSeconds);
        convolutionShare.push_back (convolutionSeconds / wholeSeconds);
        saturationShare.push_back ((afterSaturation - afterDrive) / wholeSeconds);
        restPerModel.push_back ((wholeSeconds - modelSeconds - convolutionSeconds) / modelSeconds);
    }

    Figures figures;
    figures.whole = zarvek::bench::spreadOf (whole);
    figures.modelShare = median (modelShare);
    figures.convolutionShare = median (convolutionShare);
    figures.saturationShare = median (saturationShare);
    figures.restPerModel = zarvek::bench::spreadOf (restPerModel);
    figures.budget = zarvek::bench::BlockBudget::of (whole, blockSize / rate);
    return figures;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    std::printf ("BUS processor, %.0f Hz, %d channels, blocks of %d, %.0f s of programme per run (goals: NORMAL 10x, HIGH 5x, rest / model below 1)\n",
                 rate, channels, blockSize, audioSeconds);
    std::printf ("%-7s %12s %12s %12s %12s %13s\n", "quality", "real time x", "model", "convolution", "saturation", "rest / model");

    zarvek::bench::PeakSamples peaks;
    auto realTimeOf = [] (double blockSeconds) { return blockSeconds > 0.0 ? blockSize / rate / blockSeconds : 0.0; };
    std::vector<zarvek::bench::RealTime> realTimes (3);
    for (const int quality : { 0, 1, 2 })
    {
        if (! wanted (qualityLabels, 3, quality, argc, argv))
            continue;
        const auto f = measure (quality, peaks);
        const double realTime = realTimeOf (f.whole.median);
        realTimes[static_cast<size_t> (quality)] = { realTime, realTimeOf (f.whole.highQuartile), realTimeOf (f.whole.lowQuartile), "quartiles over the blocks",
                                                    f.budget };
        std::printf ("%-7s %11.1fx %11.0f%% %11.0f%% %11.0f%% %13.2f\n", qualityLabels[quality], realTime, f.modelShare * 100.0,
                     f.convolutionShare * 100.0, f.saturationShare * 100.0, f.restPerModel.median);
        if (const char* goal = restGoals[quality].text)
        {
            char what[64], spread[64];
            std::snprintf (what, sizeof (what), "BUS rest / model, %s", qualityLabels[quality]);
            std::snprintf (spread, sizeof (spread), "quartiles over the blocks %.2f-%.2f", f.restPerModel.lowQuartile, f.restPerModel.highQuartile);
            zarvek::bench::recordRatio (what, goal, f.restPerModel.median, f.restPerModel.median <= restGoals[quality].value, spread);
        }
    }

    std::printf ("\n");
    for (const int quality : { 0, 1 })
        if (realTimes[static_cast<size_t> (quality)].median > 0.0)
        {
            const std::string what = std::string ("BUS ") + qualityLabels[quality];
            zarvek::bench::recordShareOfCeiling (what.c_str(), realTimes[static_cast<size_t> (quality)], peaks, ceilingGoals[quality].value,
                                                 ceilingGoals[quality].text);
        }
    return 0;
}
