#pragma once

#include "AliveEngine.h"
#include "AliveSag.h"
#include "AliveWidth.h"
#include "plugins/DadereRur/engine/parameters/ChainParameters.h"
#include "CharacterSwitch.h"
#include "CharacterVoice.h"
#include "DryWetStage.h"
#include "InputGainStage.h"
#include "GainMatchState.h"
#include "LowCutFilter.h"
#include "ModelStage.h"
#include "OutputGainStage.h"
#include "PassSmoothers.h"
#include "PreDriveStage.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <tuple>

namespace zarvek::console
{
struct PsuTelemetryChannel;
}

namespace zarvek::pre
{
/** The chain's latency in samples: the model's plus the kernel oversampler's
    at the host rate. Allocates a probe: preparation only. */
float chainLatencyFor (double sampleRate, int modelLatency);

/** The PRE's processed sound for one pass of at most the prepared block size:
    the character's voice (its kernel path and model path side by side,
    blended), crossfaded to the incoming character's voice while the preamp
    changes, then alive, pre-drive compensation, width, dry/wet mix, low cut
    and output gain, with gain match and meters. */
class PreampChain
{
public:
    /** Where the chain reports to the processor's atomics. */
    struct Outputs
    {
        std::atomic<float>& inputPeakMeter;
        std::atomic<float>& outputPeakMeter;
        std::atomic<float>& characterActivityMeter;
        std::atomic<float>& driveMeter;
        std::atomic<int>& matchResultCount;
        std::atomic<bool>& matchSucceeded;
        GainMatchState& gainMatch;
    };

    /** Per pass, from the block routine. */
    struct PassContext
    {
        int quality = 1; ///< 0 ECO (no model), 1 NORMAL, 2 HIGH
        bool offline = false;
        bool mixLinked = false;
        bool consoleActive = false;
        bool publishTelemetry = false;
        float tonePreDriveDb = 0.0f;
        float toneAlive = 1.0f;
        console::PsuTelemetryChannel* telemetry = nullptr; ///< published to, and read for the console load
    };

    static constexpr int maxChannels = 2;

    /** The characters' models come from the files. */
    PreampChain (juce::AudioProcessorValueTreeState& state, Outputs outputs, const ModelStage::Files& modelFiles);

    /** Allocates: loads the characters' models for the spec's rate and block
        size, then prepares every other stage for the chain's latency
        (chainLatencyFor; the spec's own latency is ignored). The current
        preamp's model plays from the first pass when it loaded and the quality
        is not 0. The parameter-driven values start at the parameters' present
        values. */
    void prepare (const StageSpec& spec, int quality);

    /** Every stage back to silence, as freshly prepared (the models keep their own memory). */
    void reset (int quality) noexcept;

    /** Model latency plus the oversampler's, in samples. */
    float getChainLatency() const noexcept { return chainLatency; }
    /** The chain latency rounded, halves away from zero: what the host is told. */
    int getReportedLatency() const noexcept { return reportedLatency; }

    /** The console's alive factor for the coming block. */
    void setAliveTarget (float factor) noexcept { aliveEngine.setTarget (factor); }

    void process (juce::AudioBuffer<float>& buffer, const PassContext& context) noexcept;

    ModelStage& getModels() noexcept { return models; }
    const ModelStage& getModels() const noexcept { return models; }
    const CharacterSwitch& getCharacterSwitch() const noexcept { return characterSwitch; }
    /** The model path of the voice heard. */
    const ModelPath& getModelPath() const noexcept { return heardVoice().getModelPath(); }
    const LowCutFilter& getLowCut() const noexcept { return lowCut; }

private:
    /** The stages after the models, listed once: preparation and reset walk
        this list. The models are prepared first, since their latency is the
        chain's. */
    auto stagesAfterModels() noexcept
    {
        return std::tie (inputGain, preDrive, smoothers, aliveEngine, aliveSag, voices[0], voices[1], aliveWidth, dryWet, characterSwitch,
                         lowCut, outputGain);
    }

    CharacterVoice& heardVoice() noexcept { return voices[(size_t) characterSwitch.getHeardVoice()]; }
    const CharacterVoice& heardVoice() const noexcept { return voices[(size_t) characterSwitch.getHeardVoice()]; }
    CharacterVoice& incomingVoice() noexcept { return voices[(size_t) (1 - characterSwitch.getHeardVoice())]; }

    /** The targets of the parameter-driven stages, from the parameters. */
    void followParameters (int quality) noexcept;
    /** The change of preamp asked for by "model": starts the incoming voice when one begins. */
    void followCharacter (int quality) noexcept;
    /** The heard voice, and the incoming one crossfaded into it while the preamp changes. */
    float runVoices (juce::AudioBuffer<float>& buffer, int numChannels, const CharacterVoice::PassContext& voiceContext) noexcept;
    void updateMeters (CharacterId character, int numChannels, float inputPeak, float outputPeak, float activity,
                       const CharacterPush& push) noexcept;

    ChainParameters parameters;
    Outputs outputs;

    ModelStage models;
    InputGainStage inputGain;
    PreDriveStage preDrive;
    PassSmoothers smoothers;
    AliveEngine aliveEngine;
    AliveSag aliveSag;
    std::array<CharacterVoice, 2> voices;
    AliveWidth aliveWidth;
    DryWetStage dryWet;
    CharacterSwitch characterSwitch;
    LowCutFilter lowCut;
    OutputGainStage outputGain;
    juce::AudioBuffer<float> dryCopy;
    /** The incoming voice's pass while the preamp changes. */
    juce::AudioBuffer<float> incomingPass;

    double sampleRate = 96000.0;
    float chainLatency = 0.0f;
    int reportedLatency = 0;
};
} // namespace zarvek::pre
