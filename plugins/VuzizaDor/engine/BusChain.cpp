/*
 * Runs the bus signal path in place on a stereo pass: drive, iron, saturation, glue, sweet and
 * output, with metering around them. process() cuts the pass where analysis windows close and
 * hands the pieces to processPiece(), which reads the parameters, works out the console load and
 * feeds the stages in that order. Levels, glue reduction and link count leave through the shared
 * readouts, while a finished gain match result is returned. prepare() must come first, as
 * process() and meterBypassed() do nothing until it has run.
 */
#include "BusChain.h"

#include "BusDsp.h"
#include "console/PsuTelemetryChannel.h"
#include "plugins/shared/Gain.h"

#include <cmath>

namespace zarvek::bus
{
namespace
{
    constexpr double driveRampSeconds = 0.05, loadRampSeconds = 0.08, ironRampSeconds = 0.06;
    constexpr double characterSeconds = 0.07;

    /** "drive" above 72 % starts to push the saturator itself. */
    constexpr float driveHighStart = 0.72f, driveHighRange = 0.28f;

    /** Share of the console load heard with an empty programme; a full one adds the rest. */
    constexpr float emptyProgrammeLoad = 0.22f, fullProgrammeLoad = 0.78f;

    /** Part of a buffer: no allocation, the channels of the original. */
    juce::AudioBuffer<float> slice (juce::AudioBuffer<float>& buffer, int start, int length) noexcept
    {
        // The slice points into the caller's samples, so processing it changes the pass itself,
        // and it must not outlive that buffer.
        return { buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length };
    }

    double energyOf (const juce::AudioBuffer<float>& buffer, int start, int length) noexcept
    {
        // A plain sum of squares, not a mean, so the energies of successive pieces can be added
        // up. Four samples of 0.5 on both channels give 2.0.
        double sum = 0.0;
        for (int c = 0; c < std::min (buffer.getNumChannels(), BusChain::numChannels); ++c)
        {
            const float* x = buffer.getReadPointer (c, start);
            for (int i = 0; i < length; ++i)
                sum += static_cast<double> (x[i]) * x[i];
        }
        return sum;
    }
} // namespace

BusChain::BusChain (juce::AudioProcessorValueTreeState& state, MeterReadouts& meterReadouts, IronStage::ModelFiles models,
                    DriveStage::ImpulseFile impulse)
    : parameters (state), readouts (meterReadouts), drive (impulse), iron (models), meters (meterReadouts)
{
}

const BusPreparation& BusChain::prepare (const StageSpec& stageSpec)
{
    auto spec = stageSpec.withLatency (0.0f);
    spec.numChannels = numChannels;
    // Pieces end at analysis windows, so the stages need room for one hop at most. With a hop of
    // 480, a host block of 2048 still prepares them for 480; a zero or negative size becomes 1.
    spec.maximumBlockSize = std::min (std::max (1, spec.maximumBlockSize), ProgramAnalysis::hopFor (spec.sampleRate));
    sampleRate = spec.sampleRate;

    followParameters();
    driveSmoother.reset (rampSteps (sampleRate, driveRampSeconds));
    loadSmoother.reset (rampSteps (sampleRate, loadRampSeconds));
    ironSmoother.reset (rampSteps (sampleRate, ironRampSeconds));
    prepareStages (spec, analysis, drive, iron, saturation, glue, sweet, output, meters, gainMatch);

    preparation.modelReady = iron.isModelReady();
    preparation.modelError = iron.getModelError();
    preparation.impulseLoaded = drive.isImpulseLoaded();
    preparation.modelLatency = iron.getLatency();
    preparation.convolutionLatency = drive.getLatency();
    preparation.oversamplingLatency = saturation.getLatency();
    preparation.longestPiece = spec.maximumBlockSize;
    // The sum is rounded once, not each part: 10.4 + 20.4 + 5.4 reports 36, where separate
    // rounding would give 35.
    preparation.reportedLatency = static_cast<int> (std::lround (preparation.modelLatency + preparation.convolutionLatency + preparation.oversamplingLatency));

    prepared = true;
    reset();
    return preparation;
}

void BusChain::reset() noexcept
{
    followParameters();
    // Jumps to the targets just read, so the first piece afterwards does not ramp from values left
    // over from earlier audio.
    for (auto* smoother : { &driveSmoother, &loadSmoother, &ironSmoother })
        smoother->setCurrentAndTargetValue (smoother->getTargetValue());
    characterPosition = parameters.character();
    std::apply ([] (auto&... stage) { resetStages (stage...); }, stages());
}

// Sets targets without advancing any ramp. It runs for each piece, so a parameter change within a
// long pass is picked up at the next piece.
void BusChain::followParameters() noexcept
{
    driveSmoother.setTargetValue (parameters.drive());
    loadSmoother.setTargetValue (parameters.load());
    ironSmoother.setTargetValue (parameters.iron());
    glue.setGlueTarget (parameters.glue());
    sweet.setTargets (parameters.sweetOn(), parameters.sweetAmount());
    output.setTargetDb (parameters.outputDb());
}

std::optional<GainMatchMeter::Result> BusChain::process (juce::AudioBuffer<float>& pass, const juce::AudioBuffer<float>& delayedDry,
                                                         const BlockContext& context) noexcept
{
    const int n = pass.getNumSamples();
    // An unprepared chain, a wrong channel count or an empty pass leaves the samples as they came.
    if (! prepared || pass.getNumChannels() != numChannels || n == 0)
        return std::nullopt;

    std::optional<GainMatchMeter::Result> finished;
    const auto runPiece = [&] (int start, int length)
    {
        auto piece = slice (pass, start, length);
        if (auto result = processPiece (piece, delayedDry, start, context))
            finished = result;
    };

    // The pass fits in the open window, so one piece covers it and the readouts need no merging of
    // peaks.
    if (n <= analysis.samplesToHop())
    {
        runPiece (0, n);
        return finished;
    }

    // Every piece but the last ends where an analysis window closes; the
    // published peaks cover the whole pass.
    float inputPeaks[numChannels] {}, outputPeaks[numChannels] {};
    // With 100 samples left in the window and a hop of 128, a pass of 300 runs as 100, 128 and 72.
    // The loop relies on processPiece() closing a full window; if samplesToHop() stayed at 0,
    // start would never advance.
    for (int start = 0; start < n;)
    {
        const int length = std::min (n - start, analysis.samplesToHop());
        runPiece (start, length);
        for (int c = 0; c < numChannels; ++c)
        {
            // Each piece publishes its own peaks, so the maximum is gathered here and written back
            // after the loop. Without it a peak in an early piece would be lost to a quieter last
            // one.
            inputPeaks[c] = std::max (inputPeaks[c], readouts.inputPeak[c].load());
            outputPeaks[c] = std::max (outputPeaks[c], readouts.outputPeak[c].load());
        }
        start += length;
    }
    for (int c = 0; c < numChannels; ++c)
    {
        readouts.inputPeak[c].exchange (inputPeaks[c]);
        readouts.outputPeak[c].exchange (outputPeaks[c]);
    }
    return finished;
}

void BusChain::meterBypassed (const juce::AudioBuffer<float>& pass, const juce::AudioBuffer<float>& delayedDry, int numSamples) noexcept
{
    if (! prepared || pass.getNumChannels() != numChannels || delayedDry.getNumChannels() < numChannels)
        return;

    // The delayed dry signal is metered as the output, against the pass as input. Glue reduction
    // and link count are then zeroed, so the display does not keep the last active values.
    meters.measure (delayedDry.getReadPointer (0), delayedDry.getReadPointer (1), numSamples, measureInput (pass, numSamples));
    readouts.glueReductionDb.exchange (0.0f);
    readouts.linkedPreCount.exchange (0);
}

float BusChain::readConsoleLoad (const BlockContext& context) noexcept
{
    const bool linkOn = parameters.mixLinkOn();
    // Stays at its defaults when the link is off or telemetry cannot be read. With the link off,
    // both the published count and the returned load are 0.
    console::ConsoleLoad load;
    if (linkOn && context.telemetryUsable && context.telemetry != nullptr)
        load = context.telemetry->readConsoleLoad (false);

    readouts.linkedPreCount.exchange (linkOn ? load.count : 0);
    return linkOn ? consoleLoadFrom (load.sum, load.count) : 0.0f;
}

std::optional<GainMatchMeter::Result> BusChain::processPiece (juce::AudioBuffer<float>& piece, const juce::AudioBuffer<float>& delayedDry, int offset,
                                                              const BlockContext& context) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const int n = piece.getNumSamples();

    // Parameters, smoothed over the piece.
    followParameters();
    // skip() moves a smoother on by n samples and returns where it arrives, so one value holds for
    // the whole piece.
    const float driveAmount = driveSmoother.skip (n);
    const float load = loadSmoother.skip (n);
    const float ironAmount = ironSmoother.skip (n);
    gainMatch.arm (parameters.gainMatchOn());

    // Programme, console load and breathe.
    const auto input = analysis.addInput (piece);
    const float consoleLoad = readConsoleLoad (context);
    saturation.setBreathe (parameters.breatheDepth(), consoleLoad);
    analysis.addLoad (consoleLoad, n);
    // An empty programme lets 22 % of the load through and a full one 100 %. At a mix of 0.5 and a
    // load of 0.8 this gives 0.61 x 0.8 = 0.488. The mix is read before the window is closed.
    const float effectiveLoad = (emptyProgrammeLoad + fullProgrammeLoad * analysis.getProgramMix()) * load;
    analysis.closeWindowIfFull();

    // The character moves once per piece, so the coefficient is based on the piece rate: 480
    // samples at 48 kHz make 100 steps a second. This keeps the glide time the same for short and
    // long pieces.
    const auto pieceCoefficient = static_cast<float> (onePoleCoefficient (characterSeconds, sampleRate / std::max (1, n)));
    const float character = parameters.character();
    characterPosition = (characterPosition - character) * pieceCoefficient + character;

    // The stages.
    const float driveHigh = smoothStep01 ((driveAmount - driveHighStart) / driveHighRange);
    drive.process (piece, driveAmount);
    iron.process (piece, ironAmount, context.quality, context.offline);
    saturation.process (piece, driveAmount, driveHigh, effectiveLoad, characterPosition);
    readouts.glueReductionDb.exchange (glue.process (piece, { characterPosition, parameters.aliveOn(), parameters.busAlivePercent(), effectiveLoad }));
    sweet.process (piece);
    output.process (piece);
    // Measured after the output stage, together with the input taken before any stage changed the
    // piece.
    const double outputEnergy = meters.measure (piece.getReadPointer (0), piece.getReadPointer (1), n, input);

    if (! gainMatch.isMeasuring())
        return std::nullopt;
    // The offset is needed because delayedDry spans the whole pass while piece starts at its own
    // sample 0. The dry buffer must therefore hold at least offset + n samples.
    return gainMatch.addPiece (energyOf (delayedDry, offset, n), outputEnergy, n);
}
} // namespace zarvek::bus
