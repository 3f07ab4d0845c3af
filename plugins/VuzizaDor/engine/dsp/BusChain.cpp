#include "BusChain.h"

#include "BusDsp.h"
#include "console/PsuTelemetryChannel.h"

#include <cmath>
#include <type_traits>

namespace zarvek::bus
{
namespace
{
    /** Part of a buffer: no allocation, the channels of the original. */
    juce::AudioBuffer<float> slice (juce::AudioBuffer<float>& buffer, int start, int length) noexcept
    {
        return { buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length };
    }

    double energyOf (const juce::AudioBuffer<float>& buffer, int start, int length) noexcept
    {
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
    spec.maximumBlockSize = std::min (std::max (1, spec.maximumBlockSize), ProgramAnalysis::hopFor (spec.sampleRate));

    followParameters();
    std::apply ([&spec] (auto&... stage) { prepareStages (spec, stage...); }, stages());

    preparation.modelReady = iron.isModelReady();
    preparation.modelError = iron.getModelError();
    preparation.impulseLoaded = drive.isImpulseLoaded();
    preparation.modelLatency = iron.getLatency();
    preparation.convolutionLatency = drive.getLatency();
    preparation.oversamplingLatency = saturation.getLatency();
    preparation.reportedLatency = static_cast<int> (std::lround (preparation.modelLatency + preparation.convolutionLatency + preparation.oversamplingLatency));

    prepared = true;
    reset();
    return preparation;
}

void BusChain::reset() noexcept
{
    followParameters();
    std::apply ([] (auto&... stage) { resetStages (stage...); }, stages());
}

void BusChain::followParameters() noexcept
{
    std::apply ([this] (auto&... stage) { zarvek::followParameters (parameters, stage...); }, stages());
}

std::optional<GainMatchMeter::Result> BusChain::process (juce::AudioBuffer<float>& pass, const juce::AudioBuffer<float>& delayedDry,
                                                         const BlockContext& context) noexcept
{
    const int n = pass.getNumSamples();
    if (! prepared || pass.getNumChannels() != numChannels || n == 0)
        return std::nullopt;

    std::optional<GainMatchMeter::Result> finished;
    const auto runPiece = [&] (int start, int length)
    {
        auto piece = slice (pass, start, length);
        if (auto result = processPiece (piece, delayedDry, start, context))
            finished = result;
    };

    if (n <= analysis.samplesToHop())
    {
        runPiece (0, n);
        return finished;
    }

    // Every piece but the last ends where an analysis window closes; the
    // published peaks cover the whole pass.
    float inputPeaks[numChannels] {}, outputPeaks[numChannels] {};
    for (int start = 0; start < n;)
    {
        const int length = std::min (n - start, analysis.samplesToHop());
        runPiece (start, length);
        for (int c = 0; c < numChannels; ++c)
        {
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

    meters.measure (delayedDry.getReadPointer (0), delayedDry.getReadPointer (1), numSamples, measureInput (pass, numSamples));
    readouts.glueReductionDb.exchange (0.0f);
    readouts.linkedPreCount.exchange (0);
}

float BusChain::readConsoleLoad (const BlockContext& block) noexcept
{
    const bool linkOn = parameters.mixLinkOn();
    console::ConsoleLoad load;
    if (linkOn && block.telemetryUsable && block.telemetry != nullptr)
        load = block.telemetry->readConsoleLoad (false);

    readouts.linkedPreCount.exchange (linkOn ? load.count : 0);
    return linkOn ? consoleLoadFrom (load.sum, load.count) : 0.0f;
}

std::optional<GainMatchMeter::Result> BusChain::processPiece (juce::AudioBuffer<float>& piece, const juce::AudioBuffer<float>& delayedDry, int offset,
                                                              const BlockContext& block) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const int n = piece.getNumSamples();

    followParameters();

    PieceContext context;
    context.quality = block.quality;
    context.offline = block.offline;
    const auto input = analysis.addInput (piece);
    context.consoleLoad = readConsoleLoad (block);
    analysis.addLoad (context.consoleLoad, n);
    controls.advance (n, analysis.getProgramMix(), context);
    analysis.closeWindowIfFull();

    std::apply ([&] (auto&... stage) { (stage.process (piece, context), ...); }, audioStages());
    readouts.glueReductionDb.exchange (glue.getReductionDb());
    const double outputEnergy = meters.measure (piece.getReadPointer (0), piece.getReadPointer (1), n, input);

    if (! gainMatch.isMeasuring())
        return std::nullopt;
    return gainMatch.addPiece (energyOf (delayedDry, offset, n), outputEnergy, n);
}
} // namespace zarvek::bus
