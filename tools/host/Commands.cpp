#include "Commands.h"

#include "AudioAnalysis.h"
#include "HostError.h"
#include "PluginLoader.h"
#include "PluginState.h"
#include "ProcessMemory.h"
#include "ProcessorLatency.h"
#include "SignalSource.h"
#include "Vst3ProcessCalls.h"
#include "tools/host/controller/ParameterInfo.h"
#include "tools/host/controller/Vst3Controller.h"
#include "tools/allocation/AllocationCounter.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <iostream>
#include <thread>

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

    /** What the plug-in shows for each parameter's value as the host holds it. The host
        keeps the normalised value it set, and a plug-in that takes another (a switch on
        or off for 0.7, a choice's nearest) does not tell it: the two agree in what they
        show, which is what a restored project must show again. */
    std::vector<juce::String> parameterTexts (juce::AudioPluginInstance& plugin)
    {
        constexpr int longestText = 1024;
        std::vector<juce::String> texts;
        for (auto* parameter : plugin.getParameters())
            texts.push_back (parameter->getText (parameter->getValue(), longestText));
        return texts;
    }

    void useChannels (juce::AudioPluginInstance& plugin, int channels)
    {
        const auto set = juce::AudioChannelSet::canonicalChannelSet (channels);
        if (! plugin.setBusesLayout (makeLayout (set, set)))
            throw HostError ("the plug-in refuses " + set.getDescription().toStdString() + " in and out");
    }

    struct Rendering
    {
        juce::AudioBuffer<float> audio;
        /** Counted on this (the processing) thread inside the plug-in's process calls only. */
        zarvek::allocation::Counts inProcessCalls;
        /** Wall seconds inside the plug-in's process calls, where they are made through its own interface; else 0. */
        double secondsInProcessCalls = 0.0;
    };

    /** Runs the whole signal through in host-sized blocks, as a DAW's playback would,
        with the automation's values for each block set before it or, through the
        plug-in's own interface, handed over inside its process call (on the block's first
        sample, or each on its own). */
    Rendering processOnThisThread (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input, const Options& options,
                                   Automation& automation)
    {
        const int channels = input.getNumChannels();
        const int blockSize = options.blockSize;
        Rendering rendering;
        rendering.audio.setSize (channels, input.getNumSamples());

        if (options.separateBuffers || options.changesInProcess)
        {
            using Buffers = Vst3ProcessCalls::Buffers;
            Vst3ProcessCalls host (plugin, channels, blockSize, options.separateBuffers ? Buffers::separate : Buffers::shared);
            for (int start = 0; start < input.getNumSamples(); start += blockSize)
            {
                const int length = juce::jmin (blockSize, input.getNumSamples() - start);
                const auto changes = options.changesAtOffsets ? automation.changesWithin (start, length, options.pointSpacing)
                                                              : automation.changesAtStartOf (start, length);
                const auto inCall = host.process (input, rendering.audio, start, length, changes, options.bypass);
                rendering.inProcessCalls.allocations += inCall.allocations;
                rendering.inProcessCalls.frees += inCall.frees;
            }
            rendering.secondsInProcessCalls = host.secondsInProcessCalls();
            return rendering;
        }

        juce::AudioBuffer<float> block (channels, blockSize);
        juce::MidiBuffer midi;

        // The host's own VST3 glue grows its channel lists in its first call. A call of no
        // samples, as hosts send to flush parameters, does that before anything is counted.
        juce::AudioBuffer<float> noSamples (channels, 0);
        plugin.processBlock (noSamples, midi);

        for (int start = 0; start < input.getNumSamples(); start += blockSize)
        {
            const int length = juce::jmin (blockSize, input.getNumSamples() - start);
            block.setSize (channels, length, false, false, true);
            for (int c = 0; c < channels; ++c)
                block.copyFrom (c, 0, input, c, start, length);

            for (const auto& change : automation.changesAtStartOf (start, length))
                change.parameter->setValue (change.value);
            midi.clear();
            const zarvek::allocation::ScopedCount count;
            if (options.bypass)
                plugin.processBlockBypassed (block, midi);
            else
                plugin.processBlock (block, midi);
            rendering.inProcessCalls.allocations += count.allocations();
            rendering.inProcessCalls.frees += count.frees();

            for (int c = 0; c < channels; ++c)
                rendering.audio.copyFrom (c, start, block, c, 0, length);
        }

        return rendering;
    }

    /** The render on a thread of its own, as a DAW's audio thread is never the one that made
        the plug-in: what the plug-in sets up on first use in a thread shows in its counts. */
    Rendering process (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input, const Options& options,
                       Automation& automation)
    {
        Rendering rendering;
        std::exception_ptr failure;
        std::thread audio ([&]
        {
            try
            {
                rendering = processOnThisThread (plugin, input, options, automation);
            }
            catch (...)
            {
                failure = std::current_exception();
            }
        });
        audio.join();
        if (failure)
            std::rethrow_exception (failure);
        return rendering;
    }

    /** Prepares the plug-in and runs the message loop until the host has taken up the
        latency the plug-in tells it from prepareToPlay (the news travels from the
        plug-in's own message thread to ours), as a DAW's running message loop would. The
        wait ends on the processor's own answer, not after a fixed time, so a busy machine
        cannot leave the host with the latency from before. */
    void prepare (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize)
    {
        constexpr int sliceMs = 5;
        constexpr int patienceMs = 20000;

        plugin.prepareToPlay (sampleRate, blockSize);
        const int latency = processorLatency (plugin);
        for (int waited = 0; waited < patienceMs && plugin.getLatencySamples() != latency; waited += sliceMs)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (sliceMs);

        if (plugin.getLatencySamples() != latency)
            throw HostError ("the plug-in's latency of " + std::to_string (latency) + " samples never reached the host");
    }

    /** The first sample at which two renderings differ in any bit; -1 when they are the same. */
    long long firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int i = 0; i < a.getNumSamples(); ++i)
            for (int c = 0; c < a.getNumChannels(); ++c)
                if (std::memcmp (a.getReadPointer (c, i), b.getReadPointer (c, i), sizeof (float)) != 0)
                    return i;
        return -1;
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

    // Beside what the framework's hosting makes of each parameter, what the plug-in's own
    // controller tells a VST3 host.
    auto parameters = describeParameters (*plugin);
    {
        const Vst3Controller controller (*plugin, bundle);
        for (auto& parameter : parameters)
        {
            const auto id = static_cast<Steinberg::Vst::ParamID> (juce::String (parameter["id"].get<std::string>()).getLargeIntValue());
            const auto reported = describeVst3Parameter (controller, id);
            if (reported.is_null())
                throw HostError ("the plug-in's controller has no parameter of id " + std::to_string (id));
            parameter.update (reported);
        }
    }

    const nlohmann::json info {
        { "name", description.name.toStdString() },
        { "vendor", description.manufacturerName.toStdString() },
        { "version", description.version.toStdString() },
        { "category", description.category.toStdString() },
        { "layouts", layouts },
        { "latency", plugin->getLatencySamples() },
        { "tail", plugin->getTailLengthSeconds() },
        { "parameters", parameters },
        { "peakResidentKilobytes", peakResidentKilobytes() },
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
    Automation automation (*plugin, options.automations, options.points, signal.sampleRate, options.unchangedPoints ? options.pointSpacing : 0);

    if (options.declaredBlockSize > 0 && ! (options.separateBuffers || options.changesInProcess))
        throw HostError ("--declared-block needs --separate-buffers or --changes-in-process: the framework's hosting keeps to what it declared");
    if (! options.points.empty() && ! (options.separateBuffers || options.changesInProcess))
        throw HostError ("--point needs --separate-buffers, --changes-in-process or --changes-at-offsets: the framework's hosting sends values without their samples");
    if (options.unchangedPoints && ! options.changesAtOffsets)
        throw HostError ("--unchanged-points needs --changes-at-offsets");
    if (auto* bypass = plugin->getBypassParameter(); options.bypass && bypass != nullptr && automation.moves (*bypass))
        throw HostError ("--bypass holds the bypass on throughout: automate \"" + bypass->getName (1024).toStdString() + "\" without it");

    const int declaredBlock = options.declaredBlockSize > 0 ? options.declaredBlockSize : options.blockSize;
    if (options.playedFirst > 0)
    {
        // As Ardour starts an export after the user played some of the session: the
        // playback in real time, then the rendering from the start in the mode asked for,
        // with no reset or preparation between.
        plugin->setNonRealtime (false);
        prepare (*plugin, signal.sampleRate, declaredBlock);
        const int played = std::min (options.playedFirst, signal.audio.getNumSamples());
        juce::AudioBuffer<float> playback (signal.audio.getNumChannels(), played);
        for (int c = 0; c < playback.getNumChannels(); ++c)
            playback.copyFrom (c, 0, signal.audio, c, 0, played);
        process (*plugin, playback, options, automation);
        automation.restart();
    }
    plugin->setNonRealtime (options.offline);
    if (options.playedFirst == 0)
        prepare (*plugin, signal.sampleRate, declaredBlock);
    const auto rendered = process (*plugin, signal.audio, options, automation);
    const int latency = plugin->getLatencySamples();

    nlohmann::json report { { "latency", latency },
                            { "sampleRate", signal.sampleRate },
                            { "samples", rendered.audio.getNumSamples() },
                            { "nonFiniteSamples", analyse (rendered.audio).nonFiniteSamples },
                            { "secondsInProcessCalls", rendered.secondsInProcessCalls },
                            { "output", output.toStdString() } };

    if (options.renderAgain > 0)
    {
        // As a host renders a project again: reset, then the same input from the start.
        long long first = -1;
        for (int again = 0; again < options.renderAgain && first < 0; ++again)
        {
            plugin->reset();
            automation.restart();
            first = firstDifference (rendered.audio, process (*plugin, signal.audio, options, automation).audio);
        }
        report["firstDifferenceAgain"] = first;
    }
    plugin->releaseResources();

    if (options.stateOut.isNotEmpty())
        writeStateFile (*plugin, options.stateOut);
    writeWav (output, rendered.audio, signal.sampleRate);

    if (options.countAllocations)
    {
        report["allocations"] = rendered.inProcessCalls.allocations;
        report["frees"] = rendered.inProcessCalls.frees;
    }
    std::cout << report.dump() << std::endl;

    if (options.countAllocations && (rendered.inProcessCalls.allocations != 0 || rendered.inProcessCalls.frees != 0))
        throw HostError ("the plug-in allocated " + std::to_string (rendered.inProcessCalls.allocations) + " and freed "
                         + std::to_string (rendered.inProcessCalls.frees) + " times on the processing thread inside its process calls");
    return 0;
}

int runState (const juce::String& bundle, const Options& options)
{
    PluginLoader loader;
    auto original = loader.load (bundle, options.sampleRate, options.blockSize);
    applySettings (*original, options);
    const auto firstState = saveState (*original);
    const auto originalTexts = parameterTexts (*original);
    // As when a project is reopened: the saved instance is gone first (a BUS
    // takes its console back only when no other BUS leads it).
    original.reset();

    auto restored = loader.load (bundle, options.sampleRate, options.blockSize);
    restored->setStateInformation (firstState.getData(), static_cast<int> (firstState.getSize()));
    const auto secondState = saveState (*restored);

    const bool blobsEqual = firstState == secondState;
    const bool parametersEqual = originalTexts == parameterTexts (*restored);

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
                                  { "stepRatio", figures.stepRatio },
                                  { "nonFiniteSamples", figures.nonFiniteSamples } }.dump()
              << std::endl;
    return 0;
}
} // namespace zarvek::host
