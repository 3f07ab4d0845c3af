#include "Commands.h"

#include "AudioAnalysis.h"
#include "HostError.h"
#include "PluginLoader.h"
#include "PluginState.h"
#include "SignalSource.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace zarvek::host
{
namespace
{
    using Layout = juce::AudioProcessor::BusesLayout;

    Layout makeLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
    {
        Layout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (output);
        return layout;
    }

    nlohmann::json supportedLayouts (juce::AudioPluginInstance& plugin)
    {
        const auto mono = juce::AudioChannelSet::mono();
        const auto stereo = juce::AudioChannelSet::stereo();
        return {
            { "mono/mono", plugin.checkBusesLayoutSupported (makeLayout (mono, mono)) },
            { "stereo/stereo", plugin.checkBusesLayoutSupported (makeLayout (stereo, stereo)) },
            { "mono/stereo", plugin.checkBusesLayoutSupported (makeLayout (mono, stereo)) },
        };
    }

    juce::MemoryBlock saveState (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        return state;
    }

    std::vector<float> parameterValues (juce::AudioPluginInstance& plugin)
    {
        std::vector<float> values;
        for (auto* parameter : plugin.getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    /** The host keeps the normalised value it set; the restored plug-in reports
        its own plain value normalised again, which a skewed range may move by a
        rounding step of the last bits. Far below any step a user can make. */
    bool sameParameterValues (const std::vector<float>& set, const std::vector<float>& restored)
    {
        constexpr float roundingTolerance = 1.0e-6f;
        return set.size() == restored.size()
               && std::equal (set.begin(), set.end(), restored.begin(),
                              [] (float a, float b) { return std::abs (a - b) <= roundingTolerance; });
    }

    void useChannels (juce::AudioPluginInstance& plugin, int channels)
    {
        const auto set = juce::AudioChannelSet::canonicalChannelSet (channels);
        if (! plugin.setBusesLayout (makeLayout (set, set)))
            throw HostError ("the plug-in refuses " + set.getDescription().toStdString() + " in and out");
    }

    /** Runs the whole signal through in host-sized blocks, as a DAW's playback would. */
    juce::AudioBuffer<float> process (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                      int blockSize, bool bypass)
    {
        const int channels = input.getNumChannels();
        juce::AudioBuffer<float> output (channels, input.getNumSamples());
        juce::AudioBuffer<float> block (channels, blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < input.getNumSamples(); start += blockSize)
        {
            const int length = juce::jmin (blockSize, input.getNumSamples() - start);
            block.setSize (channels, length, false, false, true);
            for (int c = 0; c < channels; ++c)
                block.copyFrom (c, 0, input, c, start, length);

            midi.clear();
            if (bypass)
                plugin.processBlockBypassed (block, midi);
            else
                plugin.processBlock (block, midi);

            for (int c = 0; c < channels; ++c)
                output.copyFrom (c, start, block, c, 0, length);
        }

        return output;
    }

    /** Prepares the plug-in and lets the message loop deliver what it tells the
        host from prepareToPlay (a latency change travels from the plug-in's own
        message thread to ours), as a DAW's running message loop would. */
    void prepare (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize)
    {
        constexpr int sliceMs = 5;
        constexpr int patienceMs = 250;

        const int before = plugin.getLatencySamples();
        plugin.prepareToPlay (sampleRate, blockSize);
        for (int waited = 0; waited < patienceMs && plugin.getLatencySamples() == before; waited += sliceMs)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (sliceMs);
    }

    void writeStateFile (juce::AudioPluginInstance& plugin, const juce::String& path)
    {
        const auto state = saveState (plugin);
        if (! juce::File::getCurrentWorkingDirectory().getChildFile (path).replaceWithData (state.getData(), state.getSize()))
            throw HostError ("cannot write the state file \"" + path.toStdString() + "\"");
    }
} // namespace

int runInfo (const juce::String& bundle, const Options& options)
{
    PluginLoader loader;
    const auto description = loader.describe (bundle);
    auto plugin = loader.load (bundle, options.sampleRate, options.blockSize);

    const auto layouts = supportedLayouts (*plugin);
    prepare (*plugin, options.sampleRate, options.blockSize);

    const nlohmann::json info {
        { "name", description.name.toStdString() },
        { "vendor", description.manufacturerName.toStdString() },
        { "version", description.version.toStdString() },
        { "category", description.category.toStdString() },
        { "layouts", layouts },
        { "latency", plugin->getLatencySamples() },
        { "tail", plugin->getTailLengthSeconds() },
        { "parameters", describeParameters (*plugin) },
    };

    plugin->releaseResources();
    std::cout << info.dump (2) << std::endl;
    return 0;
}

int runRender (const juce::String& bundle, const juce::String& input, const juce::String& output, const Options& options)
{
    const auto signal = loadSignal (input, options.sampleRate, options.rateWasGiven);

    PluginLoader loader;
    auto plugin = loader.load (bundle, signal.sampleRate, options.blockSize);
    useChannels (*plugin, signal.audio.getNumChannels());

    if (options.stateIn.isNotEmpty())
        readStateFile (*plugin, options.stateIn);
    applySettings (*plugin, options);

    plugin->setNonRealtime (options.offline);
    prepare (*plugin, signal.sampleRate, options.blockSize);
    const auto rendered = process (*plugin, signal.audio, options.blockSize, options.bypass);
    const int latency = plugin->getLatencySamples();
    plugin->releaseResources();

    if (options.stateOut.isNotEmpty())
        writeStateFile (*plugin, options.stateOut);
    writeWav (output, rendered, signal.sampleRate);

    std::cout << nlohmann::json { { "latency", latency },
                                  { "sampleRate", signal.sampleRate },
                                  { "samples", rendered.getNumSamples() },
                                  { "output", output.toStdString() } }.dump()
              << std::endl;
    return 0;
}

int runState (const juce::String& bundle, const Options& options)
{
    PluginLoader loader;
    auto original = loader.load (bundle, options.sampleRate, options.blockSize);
    applySettings (*original, options);
    const auto firstState = saveState (*original);
    const auto originalValues = parameterValues (*original);
    // As when a project is reopened: the saved instance is gone first (a BUS
    // takes its console back only when no other BUS leads it).
    original.reset();

    auto restored = loader.load (bundle, options.sampleRate, options.blockSize);
    restored->setStateInformation (firstState.getData(), static_cast<int> (firstState.getSize()));
    const auto secondState = saveState (*restored);

    const bool blobsEqual = firstState == secondState;
    const bool parametersEqual = sameParameterValues (originalValues, parameterValues (*restored));

    std::cout << nlohmann::json { { "equal", blobsEqual && parametersEqual },
                                  { "blobsEqual", blobsEqual },
                                  { "parametersEqual", parametersEqual },
                                  { "stateBytes", firstState.getSize() } }.dump()
              << std::endl;
    return blobsEqual && parametersEqual ? 0 : 1;
}

int runAnalyse (const juce::String& file)
{
    const auto signal = loadSignal (file, 0.0, false);
    const auto figures = analyse (signal.audio);
    std::cout << nlohmann::json { { "rmsDb", figures.rmsDb },
                                  { "peakDb", figures.peakDb },
                                  { "dc", figures.dc },
                                  { "largestStep", figures.largestStep },
                                  { "stepRatio", figures.stepRatio } }.dump()
              << std::endl;
    return 0;
}
} // namespace zarvek::host
