#pragma once

#include "plugins/DadereRur/engine/dsp/levels/GainMatch.h"
#include "plugins/DadereRur/engine/dsp/PreampChain.h"
#include "console/Connection.h"
#include "console/ConsoleSession.h"
#include "plugins/shared/dsp/BypassFader.h"
#include "plugins/shared/dsp/FirstSound.h"
#include "plugins/shared/plugin/EffectProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace zarvek
{
/** The audio processor of ZARVEK PRE: the preamp chain inside a latency-matched
    bypass fader, with its meters and gain-match results published for the
    editor (the readouts it inherits: inputPeakMeter, driveMeter,
    matchResultCount ...). */
class DadereRurAudioProcessor : public zarvek::EffectProcessor,
                                public zarvek::console::ConsoleChoices,
                                private juce::Timer,
                                private zarvek::console::PreConsoleOwner,
                                public zarvek::pre::MeterReadouts
{
public:
    DadereRurAudioProcessor();
    ~DadereRurAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    /** Every stage of the chain and the bypass fader back to silence, as freshly prepared. */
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

    /** Sets the named parameter to a plain value as one user gesture; unknown ids do nothing. */
    void setParameterValueWithGesture (const juce::String& parameterId, float plainValue);

    /** 0 ECO, 1 NORMAL, 2 HIGH. Lock-free: safe on the audio thread. */
    int getRealtimeQuality() const;
    int getBounceQuality() const;
    int getPreampIndex() const;

    bool isPreampModelReady (int index) const;

    /** The bank of a character 0 to 7; null for any other index. */
    NeuralModelBank* getModelBank (int index) noexcept;

    /** Prepares one character's bank from its embedded files, once per preparation for
        playback; true when that character is ready. */
    bool loadPreampModel (int index);

    /** Each character's model load state (zarvek::pre::modelLoad), read across threads. */
    zarvek::pre::CharacterModels::LoadStates& getModelLoadStates() noexcept;

    /** The editor's choice of preamp, shared with the console's model link. */
    void shareModelChoice (int preampIndex);

    /** Joins a console (0 leaves it); true when the new membership is ready. */
    bool setConsoleGroup (std::uint64_t group);
    /** The console this instance is in; 0 for none. */
    std::uint64_t currentGroup() const noexcept override { return connection.currentGroup(); }
    /** The consoles live BUS instances announce, for the editor's choice. */
    std::vector<zarvek::console::ConsoleListEntry> listConsoles() override { return connection.listConsoles(); }
    juce::String consoleLabel (std::uint64_t group) override { return connection.consoleLabel (group); }
    /** The console as the editor shows it. Message thread. */
    zarvek::console::ConsoleView viewConsole() { return consoleSession.view(); }
    /** The console link's housekeeping, which an open editor runs every tick. */
    void maintainConsole() { connection.maintain(); }

    /** Switches mix link for every PRE of this instance's console; nothing outside a console. */
    void setMixLink (bool state);
    bool isMixLinkActive() const;

    /** Audio thread, once per block: publishes this instance's mix link for the
        block's console and answers whether any PRE of that console links. */
    bool publishMixLinkForBlock (std::uint64_t blockGroup) noexcept;

    /** Sets the parameters of factory preset 0..10 as host gestures; other indices do nothing. */
    void applyFactoryPreset (int index);

    static void setPresetIdentity (juce::ValueTree state, const juce::String& kind, const juce::String& name);

    std::atomic<bool> followHelp { false };
    std::atomic<int> helpLanguage { 0 };

    zarvek::console::Connection connection { zarvek::console::Role::pre };
    juce::AudioProcessorValueTreeState parameters;
    /** The values the chain reads, read the same way for the editor and the console. */
    const zarvek::pre::ChainParameters chainParameters { parameters };

    /** The gain match: measured by the chain, applied by the processor timer. */
    zarvek::pre::GainMatch gainMatch;

    /** The 33 ms tick on the message thread: requests left by other instances
        and by the audio thread are carried out here. */
    void timerCallback() override;

private:
    /** Every replacement of the live state, by host state or by a user preset,
        drops a gain-match result from before it: it must not overwrite the
        loaded "output". */
    class LiveStateWatch : private juce::ValueTree::Listener
    {
    public:
        LiveStateWatch (juce::ValueTree& liveState, zarvek::pre::GainMatch& gainMatch);
        ~LiveStateWatch() override;

    private:
        void valueTreeRedirected (juce::ValueTree&) override;

        juce::ValueTree& state;
        zarvek::pre::GainMatch& match;
    };

    void applyPendingMixLink();
    void applyGainMatchResult();

    bool joinConsole (std::uint64_t group) override;
    void joinedOnRequest() override;
    int currentModel() override;
    void takeLinkedModel (int index) override;
    void nonParameterStateChanged() override;

    void processAudioBlock (juce::AudioBuffer<float>& buffer, bool bypassed);
    void runChainPass (juce::AudioBuffer<float>& pass) noexcept;
    void meterDryPass (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& delayedDry, int numSamples) noexcept;
    /** The quality that plays now: the bounce quality while the host renders offline. */
    int currentQuality() const;
    void clearMeters() noexcept;
    float plainValue (const char* parameterId) const;

    zarvek::BypassFader bypassFader;

    /** Everything between the fader's passes: the characters' models, kernel and model paths and the output stages. */
    zarvek::pre::PreampChain chain;
    zarvek::FirstSound firstSound;

    int registrySlot = -1;
    int registrySerial = 0;

    zarvek::console::ConsoleSession consoleSession { connection, this };

    /** Audio thread: the console as the current block sees it. */
    zarvek::console::ConsoleBlock consoleBlock;

    LiveStateWatch liveStateWatch { parameters.state, gainMatch };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DadereRurAudioProcessor)
};
} // namespace zarvek
