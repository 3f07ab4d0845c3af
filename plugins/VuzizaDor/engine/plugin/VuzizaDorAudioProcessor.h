#pragma once

#include "plugins/VuzizaDor/engine/dsp/BusChain.h"
#include "plugins/VuzizaDor/engine/dsp/levels/MeterReadouts.h"
#include "console/Connection.h"
#include "console/ConsoleSession.h"
#include "plugins/shared/dsp/BypassFader.h"
#include "plugins/shared/plugin/EffectProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <optional>

namespace zarvek
{
/** The audio processor of ZARVEK BUS: the bus chain inside a latency-matched
    bypass fader, with its meters published for the editor (the readouts it
    inherits: inputPeak, outputRms, loudnessIntegrated, glueReductionDb ...).
    It leads a console of its own from the moment it is made, sends the
    console's PREs their PRE DRIVE and PRE ALIVE, reads their levels into its
    console load, and keeps its settings in host state and presets. */
class VuzizaDorAudioProcessor : public zarvek::EffectProcessor,
                                private juce::Timer,
                                private juce::AudioProcessorValueTreeState::Listener,
                                public zarvek::bus::MeterReadouts
{
public:
    VuzizaDorAudioProcessor();
    ~VuzizaDorAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void reset() override;

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;
    using AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;

    juce::AudioProcessorEditor* createEditor() override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    void updateTrackProperties (const TrackProperties& properties) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** 0 ECO, 1 NORMAL, 2 HIGH. Lock-free: safe on the audio thread. */
    int getRealtimeQuality() const;
    int getBounceQuality() const;

    /** Sets the parameters of factory preset 0..13 as host gestures; other indices do nothing. */
    void applyFactoryPreset (int index);

    /** Audio thread: hands a finished gain match to the timer, which sets
        "output" to what the chain already plays. The output is empty when the
        measurement found too little programme. */
    void handOverGainMatch (std::optional<zarvek::GainMatchTarget> output) noexcept;

    /** What the last prepareToPlay found: whether the transformer model and the
        impulse response are in use, and the latencies it reported. */
    const zarvek::bus::BusPreparation& getPreparation() const noexcept { return chain.getPreparation(); }

    std::atomic<int> gainMatchCount { 0 };
    std::atomic<bool> gainMatchSucceeded { false };
    std::atomic<bool> followHelp { false };
    std::atomic<int> helpLanguage { 0 };

    zarvek::console::Connection connection { zarvek::console::Role::bus };

    /** Moves this BUS to a console (0: into none); true when the new membership is ready. */
    bool setConsoleGroup (std::uint64_t group) { return connection.switchConsole (group); }
    /** The console link's housekeeping, which an open editor runs every tick. */
    void maintainConsole() { connection.maintain(); }
    juce::AudioProcessorValueTreeState parameters;

    /** The 33 ms tick on the message thread: console housekeeping, and the
        results the audio thread hands over. */
    void timerCallback() override;

private:
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void sendToneToConsole();
    void applyGainMatchResult();
    void processAudioBlock (juce::AudioBuffer<float>& buffer, bool bypassed);
    void runChainInHops (juce::AudioBuffer<float>& pass) noexcept;
    void meterBypassedBlock (const juce::AudioBuffer<float>& pass, const juce::AudioBuffer<float>& delayedDry, int numSamples) noexcept;
    float plainValue (const char* parameterId) const;
    int qualityOf (const char* parameterId) const;

    zarvek::console::ConsoleSession consoleSession { connection, nullptr };
    zarvek::BypassFader bypassFader;
    zarvek::bus::BusChain chain;
    zarvek::console::ConsoleBlock consoleBlock; ///< audio thread: the block's console, for the chain
    bool faderStartPending = false; ///< audio thread: the next block is the first after a preparation or a reset

    std::atomic<bool> gainMatchResetRequested { false };
    std::atomic<float> pendingOutputDb { 0.0f };
    std::atomic<bool> applyPendingOutput { false };
    std::atomic<bool> switchGainMatchOff { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuzizaDorAudioProcessor)
};
} // namespace zarvek
