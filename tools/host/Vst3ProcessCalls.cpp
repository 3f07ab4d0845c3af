/*
 * Runs single process calls on a plug-in's own VST3 interface and measures their time and
 * allocations. Each call turns the parameter changes into point queues, copies the input into a
 * block of its own, fills in the ProcessData, calls the plug-in and copies the block back out. The
 * queues, the bus structures and the interface reference live only as long as the call. The two
 * audio blocks are kept between calls, so a call allocates no audio memory.
 */
#include "Vst3ProcessCalls.h"

#include "HostError.h"
#include "Vst3Component.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace zarvek::host
{
namespace
{
    using namespace Steinberg;

    /** A parameter's points inside the call, in the order of their samples. Lives on the
        stack for the call: the plug-in neither keeps nor counts references to it. */
    class PointQueue : public Vst::IParamValueQueue
    {
    public:
        explicit PointQueue (Vst::ParamID parameterId) : id (parameterId) {}

        void add (int32 sampleOffset, Vst::ParamValue value) { points.push_back ({ sampleOffset, value }); }

        Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        int32 PLUGIN_API getPointCount() override { return static_cast<int32> (points.size()); }
        tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& pointValue) override
        {
            if (index < 0 || index >= getPointCount())
                return kInvalidArgument;
            const auto& point = points[static_cast<std::size_t> (index)];
            sampleOffset = point.offset;
            pointValue = point.value;
            return kResultOk;
        }
        // The queue is read-only for the plug-in, so points it tries to add are turned down.
        tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override { return kResultFalse; }

        tresult PLUGIN_API queryInterface (const TUID, void** object) override
        {
            *object = nullptr;
            return kNoInterface;
        }
        // Constant counts mean that a release from the plug-in can never delete this stack object.
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }

    private:
        struct Point
        {
            int32 offset;
            Vst::ParamValue value;
        };

        Vst::ParamID id;
        std::vector<Point> points;
    };

    // Shows the call's queues to the plug-in. It refers to the vector and does not copy it, so the
    // vector must outlive this object and must not grow while the plug-in holds pointers into it.
    class BlockParameterChanges : public Vst::IParameterChanges
    {
    public:
        explicit BlockParameterChanges (std::vector<PointQueue>& changed) : queues (changed) {}

        int32 PLUGIN_API getParameterCount() override { return static_cast<int32> (queues.size()); }
        Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
        {
            return index >= 0 && index < getParameterCount() ? &queues[static_cast<std::size_t> (index)] : nullptr;
        }
        Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override { return nullptr; }

        tresult PLUGIN_API queryInterface (const TUID, void** object) override
        {
            *object = nullptr;
            return kNoInterface;
        }
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }

    private:
        std::vector<PointQueue>& queues;
    };

    // The framework gives a hosted parameter's id as decimal text. It is read as 64 bits before
    // narrowing because a ParamID is unsigned: ids above 2147483647 would not fit a signed int.
    Vst::ParamID vstIdOf (juce::AudioProcessorParameter& parameter)
    {
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter);
        if (hosted == nullptr)
            throw HostError ("a parameter of the plug-in has no VST3 id");
        return static_cast<Vst::ParamID> (hosted->getParameterID().getLargeIntValue());
    }

    /** The plug-in's processor interface, released at the end of the scope. */
    struct AudioProcessorInterface
    {
        explicit AudioProcessorInterface (juce::AudioPluginInstance& plugin)
        {
            auto* component = vst3Component (plugin);
            // A successful queryInterface adds a reference, which the destructor gives back. When
            // the constructor throws, the destructor does not run, so it never meets a null
            // pointer.
            if (component == nullptr || component->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor)) != kResultOk
                || processor == nullptr)
                throw HostError ("process calls through the plug-in's own interface need a VST3 plug-in");
        }
        ~AudioProcessorInterface() { processor->release(); }

        AudioProcessorInterface (const AudioProcessorInterface&) = delete;
        AudioProcessorInterface& operator= (const AudioProcessorInterface&) = delete;

        Vst::IAudioProcessor* processor = nullptr;
    };
} // namespace

Vst3ProcessCalls::Vst3ProcessCalls (juce::AudioPluginInstance& hosted, int channels, int blockSize, Buffers bufferUse)
    : plugin (hosted),
      buffers (bufferUse),
      inputBlock (channels, blockSize),
      outputBlock (channels, blockSize)
{
    // Asks for the interface once and releases it at once, so that a plug-in of another format is
    // refused here and not at the first process call.
    AudioProcessorInterface check (plugin);
}

// The length must not exceed the block size given to the constructor, as both blocks have just
// that many samples. The input and the output need at least as many channels as the blocks.
allocation::Counts Vst3ProcessCalls::process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int start,
                                              int length, const std::vector<ParameterChange>& changes, bool bypass)
{
    AudioProcessorInterface vst3 (plugin);
    const int channels = inputBlock.getNumChannels();

    // One queue a parameter, its points in the order they come.
    std::vector<PointQueue> queues;
    // Finds the parameter's queue or appends a new one. Appending may move the queues already
    // there, so the returned reference is good only until the next call of this lambda.
    const auto queueOf = [&queues] (Vst::ParamID id) -> PointQueue&
    {
        const auto found = std::find_if (queues.begin(), queues.end(), [id] (auto& queue) { return queue.getParameterId() == id; });
        return found != queues.end() ? *found : queues.emplace_back (id);
    };
    // The offsets are passed on as they are, so they must count from the first sample of this
    // call, not of the whole input. Each parameter's changes must already be in the order of time.
    for (const auto& change : changes)
        queueOf (vstIdOf (*change.parameter)).add (change.offset, change.value);
    if (auto* bypassParameter = plugin.getBypassParameter(); bypassParameter != nullptr && bypass)
        queueOf (vstIdOf (*bypassParameter)).add (0, 1.0);
    BlockParameterChanges parameterChanges (queues);

    const bool separate = buffers == Buffers::separate;
    // In shared mode the input is copied into the output block, and both buses then point at the
    // same memory.
    auto& inputSide = separate ? inputBlock : outputBlock;
    for (int c = 0; c < channels; ++c)
    {
        inputSide.copyFrom (c, 0, input, c, start, length);
        if (separate)
            juce::FloatVectorOperations::fill (outputBlock.getWritePointer (c), std::numeric_limits<float>::quiet_NaN(), length);
    }

    // Zeroed structures also leave the silence flags at 0, so no channel is announced as silent.
    Vst::AudioBusBuffers inputs {}, outputs {};
    inputs.numChannels = outputs.numChannels = channels;
    // The interface takes plain pointers; the plug-in only reads the input's.
    inputs.channelBuffers32 = const_cast<float**> (inputSide.getArrayOfWritePointers());
    outputs.channelBuffers32 = const_cast<float**> (outputBlock.getArrayOfWritePointers());

    Vst::ProcessData data;
    data.processMode = plugin.isNonRealtime() ? Vst::kOffline : Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = length;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputs;
    data.outputs = &outputs;
    data.inputParameterChanges = &parameterChanges;

    allocation::Counts inCall;
    {
        // Counting starts after the queues and buffers are ready, so this host's own preparations
        // stay out of the figures.
        const allocation::ScopedCount count;
        const auto callStart = std::chrono::steady_clock::now();
        const auto result = vst3.processor->process (data);
        secondsInCalls += std::chrono::duration<double> (std::chrono::steady_clock::now() - callStart).count();
        // The counts are read before the result is looked at, because building the error below
        // allocates as well.
        inCall = { count.allocations(), count.frees() };
        if (result != kResultOk)
            throw HostError ("the plug-in's process call failed");
    }

    // The whole stretch is copied unchanged, so any NaN the plug-in left in its block reaches the
    // caller.
    for (int c = 0; c < channels; ++c)
        output.copyFrom (c, start, outputBlock, c, 0, length);
    return inCall;
}
} // namespace zarvek::host
