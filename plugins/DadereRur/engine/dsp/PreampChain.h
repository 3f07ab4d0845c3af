#pragma once

#include "plugins/DadereRur/engine/dsp/alive/AliveWidth.h"
#include "plugins/DadereRur/engine/dsp/filters/LowCutFilter.h"
#include "plugins/DadereRur/engine/dsp/levels/ChainMeters.h"
#include "plugins/DadereRur/engine/dsp/levels/DryWetStage.h"
#include "plugins/DadereRur/engine/dsp/levels/OutputGainStage.h"
#include "plugins/DadereRur/engine/dsp/model/CharacterModels.h"
#include "plugins/DadereRur/engine/dsp/pass/ChainControls.h"
#include "plugins/DadereRur/engine/dsp/pass/PassContext.h"
#include "plugins/DadereRur/engine/dsp/voices/DrivenCharacterStage.h"
#include "plugins/DadereRur/engine/parameters/ChainParameters.h"
#include "plugins/shared/dsp/FirstBlock.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <tuple>

namespace zarvek::pre
{
/** The chain's latency in samples: the model's plus the kernel oversampler's
    at the host rate. Allocates a probe: preparation only. */
float chainLatencyFor (double sampleRate, int modelLatency);

/** The PRE's processed sound for one pass of at most the prepared block size.
    Only wiring: each stage takes and smooths its own parameters; per pass the
    chain lets every stage follow the parameters, keeps the bounded input as
    its dry copy, moves the controls more than one stage hears along their
    courses (a block runs in more passes where one of their ramps ends inside
    it), and runs the stages in order (the driven characters, alive's
    width, dry/wet mix, low cut, output, the meters), each handed the pass
    context and reading what the stages before it found only from the
    findings. */
class PreampChain
{
public:
    static constexpr int maxChannels = 2;

    /** The characters' models come from the files; the meters and the gain
        match are the processor's. */
    PreampChain (juce::AudioProcessorValueTreeState& state, MeterReadouts& readouts, GainMatch& gainMatch, const CharacterModels::Files& modelFiles);

    /** Allocates: loads the characters' models for the spec's rate and block
        size, then prepares every other stage for the chain's latency
        (chainLatencyFor; the spec's own latency is ignored). The current
        preamp's model plays from the first pass when it loaded and the quality
        is not 0. The parameter-driven values start at the parameters' present
        values. */
    void prepare (const StageSpec& spec, int quality);

    /** Every stage and every character's model back to silence, as freshly prepared. */
    void reset (int quality) noexcept;

    /** Model latency plus the oversampler's, in samples. */
    float getChainLatency() const noexcept { return chainLatency; }
    /** The chain latency rounded, halves away from zero: what the host is told. */
    int getReportedLatency() const noexcept { return reportedLatency; }

    /** The console's alive factor for the coming block. */
    void setAliveTarget (float factor) noexcept { characters.setAliveTarget (factor); }

    /** The first pass after a prepare or reset starts from the parameters as they
        then stand, as a reset does: the host's first values play from its first
        sample, whether they came before the first process call or inside it. */
    void process (juce::AudioBuffer<float>& buffer, const BlockContext& block) noexcept;

    CharacterModels& getModels() noexcept { return models; }
    const CharacterModels& getModels() const noexcept { return models; }
    const CharacterSwitch& getCharacterSwitch() const noexcept { return characters.getCharacters().getSwitch(); }
    /** The model path of the voice heard. */
    const ModelPath& getModelPath() const noexcept { return characters.getCharacters().getModelPath(); }
    const LowCutFilter& getLowCut() const noexcept { return lowCut; }

private:
    /** The stages that shape the pass, in the order it passes them. */
    auto audioStages() noexcept { return std::tie (characters, aliveWidth, dryWet, lowCut, output, meters); }
    /** Every stage after the models, each listed once: what prepare, reset and following the parameters walk. */
    auto stages() noexcept { return std::tuple_cat (std::tie (controls), audioStages()); }

    /** One pass of the block, over which the controls run straight. */
    void processPass (juce::AudioBuffer<float>& pass, const BlockContext& block) noexcept;

    /** Every stage that has parameters takes their present values as targets;
        a prepare or reset also starts from the present character. */
    void followParameters() noexcept;
    void startFromParameters (int quality) noexcept;
    /** What a reset does, without waiting for a first pass. */
    void restart (int quality) noexcept;

    ChainParameters parameters;

    CharacterModels models;
    ChainControls controls;
    DrivenCharacterStage characters { models };
    AliveWidth aliveWidth;
    DryWetStage dryWet;
    LowCutFilter lowCut;
    OutputGainStage output;
    ChainMeters meters;

    /** The pass as it came in, bounded: what the mix and the gain match compare with. */
    juce::AudioBuffer<float> dryCopy;
    FirstBlock firstPass;
    float chainLatency = 0.0f;
    int reportedLatency = 0;
};
} // namespace zarvek::pre
