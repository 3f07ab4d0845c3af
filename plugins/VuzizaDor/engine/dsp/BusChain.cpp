#include "BusChain.h"

#include "plugins/VuzizaDor/engine/dsp/pass/BusDsp.h"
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
    hop = {};
    hop.hopLength = analysis.getHop();
    hop.steps = ControlSteps::forHop (spec.sampleRate, hop.hopLength);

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
    settle();
    firstSound.expect();
}

void BusChain::settle() noexcept
{
    // A held match goes first, so that the output rests on "output" itself.
    output.releaseMatch();
    followParameters();
    std::apply ([] (auto&... stage) { resetStages (stage...); }, stages());
}

void BusChain::abandonGainMatch() noexcept
{
    gainMatch.reset();
    output.releaseMatch();
}

void BusChain::followParameters() noexcept
{
    std::apply ([this] (auto&... stage) { zarvek::followParameters (parameters, stage...); }, stages());
}

std::optional<BusChain::GainMatchResult> BusChain::process (juce::AudioBuffer<float>& pass, const juce::AudioBuffer<float>& delayedDry,
                                                            const BlockContext& context) noexcept
{
    const int n = pass.getNumSamples();
    if (! prepared || pass.getNumChannels() != numChannels || n == 0)
        return std::nullopt;

    std::optional<GainMatchResult> finished;
    // Where the programme starts, when this pass holds the first sound since a
    // preparation or a reset.
    int soundAt = firstSound.findIn (pass, numChannels);

    // Every piece but the last ends where an analysis window closes.
    for (int start = 0; start < n;)
    {
        if (start == soundAt)
        {
            // The chain has played nothing but silence, so it is at rest: it
            // starts afresh with the programme. Every stage starts on the
            // values the host has sent by now (before the first call or inside
            // it), without a glide, and the clocks (the analysis hops, alive's
            // sine, the convolution's blocks) start here, however much silence
            // the host played first.
            settle();
            firstSound.heard();
            soundAt = n;
        }

        const int length = std::min ({ n - start, analysis.samplesToHop(), soundAt - start });
        auto piece = slice (pass, start, length);
        if (auto result = processPiece (piece, delayedDry, start, context))
            finished = result;
        start += length;
    }
    return finished;
}

void BusChain::meterBypassed (const juce::AudioBuffer<float>& pass, const juce::AudioBuffer<float>& delayedDry, int numSamples) noexcept
{
    if (! prepared || pass.getNumChannels() != numChannels || delayedDry.getNumChannels() < numChannels)
        return;

    const auto passed = juce::dsp::AudioBlock<const float> (pass).getSubBlock (0, static_cast<size_t> (numSamples));
    const auto dry = juce::dsp::AudioBlock<const float> (delayedDry).getSubsetChannelBlock (0, numChannels).getSubBlock (0, static_cast<size_t> (numSamples));
    meters.process (dry, measureLevels (passed));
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

void BusChain::startHop (const BlockContext& block) noexcept
{
    hop.consoleLoad = readConsoleLoad (block);
    analysis.addLoad (hop.consoleLoad, hop.hopLength);
    controls.startHop (analysis.getProgramMix());
}

void BusChain::startSteps (int inHop, int numSamples) noexcept
{
    const auto& steps = hop.steps;
    int step = steps.stepAt (inHop);
    if (steps.startOf (step) < inHop)
        ++step; // the piece joins a step that has its course already
    for (; step < steps.count() && steps.startOf (step) < inHop + numSamples; ++step)
        controls.advance (step, hop);
}

std::optional<BusChain::GainMatchResult> BusChain::processPiece (juce::AudioBuffer<float>& piece, const juce::AudioBuffer<float>& delayedDry,
                                                                 int offset, const BlockContext& block) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const int n = piece.getNumSamples();

    const int inHop = analysis.samplesInHop();
    if (inHop == 0)
        startHop (block);

    // A host's values change only where its calls start, and a piece starts
    // there: each stage takes them from that sample on, the shared controls
    // from the first step that starts with or after it.
    followParameters();
    hop.offset = inHop;
    hop.quality = block.quality;
    hop.offline = block.offline;
    startSteps (inHop, n);
    const bool endsHop = inHop + n >= hop.hopLength;

    const auto input = analysis.addInput (piece);
    analysis.closeWindowIfFull();

    std::apply ([&] (auto&... stage) { (stage.process (piece, hop), ...); }, audioStages());
    readouts.glueReductionDb.exchange (glue.getReductionDb());
    const auto output = meters.process (juce::dsp::AudioBlock<const float> (piece), input);

    if (! gainMatch.isMeasuring())
        return std::nullopt;
    gainMatch.addPiece (energyOf (delayedDry, offset, n), output.sumSquares, n);
    if (! endsHop)
        return std::nullopt;
    if (const auto finished = gainMatch.closeHop())
        return takeGainMatch (*finished);
    return std::nullopt;
}

BusChain::GainMatchResult BusChain::takeGainMatch (const GainMatch::Result& result) noexcept
{
    GainMatchResult taken;
    if (result.correctionDb.has_value())
    {
        taken.output = parameters.gainMatchTargetFor (*result.correctionDb);
        output.holdMatch (taken.output->outputDb, parameters.outputDb());
    }
    return taken;
}
} // namespace zarvek::bus
