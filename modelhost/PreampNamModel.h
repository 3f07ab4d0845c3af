#pragma once

#include "modelhost/ResamplingContainer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace nam
{
class DSP;
}

namespace zarvek
{
/** Runs one neural model per stereo channel at the model's native rate (48 or 96 kHz)
    inside any host rate from 8 to 768 kHz.

    Preparation loads each channel's model from an embedded model file, sizes and
    prewarms it, and puts a resampling container around it when the rates differ; its
    priming delay is the latency. Every failure becomes a false result and a stored
    message; the audio thread then gets false and an untouched buffer.
*/
class PreampNamModel
{
public:
    PreampNamModel();
    ~PreampNamModel();

    /** Channel 0 from file A, channel 1 from file B. name starts most error texts;
        slimmableSize is the model width (0.0 smallest, 1.0 full). */
    bool prepareStereo (double hostRate, int blockSize,
                        const void* modelDataA, std::uint64_t sizeA,
                        const void* modelDataB, std::uint64_t sizeB,
                        const juce::String& name, double nativeRate, double slimmableSize);

    /** prepareStereo with one file for both channels (each still gets its own model). */
    bool prepareMono (double hostRate, int blockSize, const void* modelData, std::uint64_t size,
                      const juce::String& name, double nativeRate, double slimmableSize);

    /** Measures each model's output for silence and subtracts it from every later output
        sample. Call once after each successful preparation: the state it leaves each
        channel in is the state at rest that returnToRest goes back to. */
    bool centreIdleOutput();

    /** Processes one to blockSize samples of up to two channels in place. Lock- and
        allocation-free. */
    bool processStereo (juce::AudioBuffer<float>& buffer, int numChannels) noexcept;

    /** Each channel's converters as the preparation left them, their rate ratio's cycle
        starting with the next sample (ResamplingContainer::restart). Allocation-free. */
    void restartConverters() noexcept;

    /** From the next processStereo on, each channel's model and converters as the
        preparation left them: the model's state at rest put back (a model that cannot
        keep one keeps its memory), the converters restarted. Allocation-free and quick:
        the state is put back when the host next runs, so that a reset of many hosts
        costs only those that play on. */
    void returnToRest() noexcept { restPending = prepared; }

    /** Drops both channels' models and converters. */
    void release();

    int getLatencySamples() const noexcept { return latencySamples; }
    int getBlockSize() const noexcept { return blockSize; }
    bool isPrepared() const noexcept { return prepared; }
    bool isResampling() const noexcept { return resampling; }
    const juce::String& getLastError() const noexcept { return lastError; }

private:
    using ProcessFunction = std::function<void (float**, float**, int)>;

    struct ChannelSlot
    {
        std::unique_ptr<nam::DSP> model;
        const void* modelData = nullptr;
        std::uint64_t modelSize = 0;
        double nativeRate = 0.0;
        std::unique_ptr<ResamplingContainer> converter;
        ProcessFunction processFn;
    };

    void prepareChannel (ChannelSlot& slot, double hostRate, const void* modelData, std::uint64_t size,
                         const juce::String& name, double nativeRate, double slimmableSize, int modelBlock);
    void fail (const char* message);
    void putBackRest() noexcept;

    ChannelSlot channels[2];
    juce::AudioBuffer<float> work;
    int blockSize = 0;
    int latencySamples = 0;
    bool resampling = false;
    bool prepared = false;
    bool restPending = false;
    juce::String lastError;

    JUCE_DECLARE_NON_COPYABLE (PreampNamModel)
};
} // namespace zarvek
