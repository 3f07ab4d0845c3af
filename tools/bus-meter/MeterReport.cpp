/*
 * Gathers the processor's published meter values and preparation results into one JSON object.
 * Each atomic is loaded on its own, so the figures belong together only when no block is being
 * processed meanwhile, as after the last block of a render.
 */
#include "MeterReport.h"

namespace zarvek::busmeter
{
namespace
{
    // Taking the array by reference keeps its size of two in the type. The result is a JSON array,
    // first channel first.
    nlohmann::json pair (const std::atomic<float> (&values)[2]) { return { values[0].load(), values[1].load() }; }
} // namespace

nlohmann::json meterReport (const VuzizaDorAudioProcessor& processor)
{
    const auto& preparation = processor.getPreparation();
    // A list of name and value pairs becomes a JSON object; NaN or infinite figures print as null.
    return {
        { "sampleRate", processor.getSampleRate() },
        { "latency", processor.getLatencySamples() },
        { "modelReady", preparation.modelReady },
        { "impulseLoaded", preparation.impulseLoaded },
        { "inputPeak", pair (processor.inputPeak) },
        { "outputPeak", pair (processor.outputPeak) },
        { "inputRms", pair (processor.inputRms) },
        { "outputRms", pair (processor.outputRms) },
        { "maxPeakDb", processor.maxPeakDb.load() },
        { "outputRmsDb", processor.outputRmsDb.load() },
        { "crestDb", processor.crestDb.load() },
        { "correlation", processor.correlation.load() },
        { "stereoWidthDb", processor.stereoWidthDb.load() },
        { "balanceDb", processor.balanceDb.load() },
        { "loudnessMomentary", processor.loudnessMomentary.load() },
        { "loudnessShortTerm", processor.loudnessShortTerm.load() },
        { "loudnessIntegrated", processor.loudnessIntegrated.load() },
        { "glueReductionDb", processor.glueReductionDb.load() },
    };
}
} // namespace zarvek::busmeter
