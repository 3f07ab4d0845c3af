#pragma once

#include "CharacterStage.h"
#include "plugins/DadereRur/engine/dsp/alive/AliveStage.h"
#include "plugins/DadereRur/engine/dsp/levels/ChainInput.h"

namespace zarvek::pre
{
/** The characters with what drives them: the input gain with the console's
    pre-drive and alive's sag raise the signal into the characters, and the
    sag and the pre-drive are taken back off behind them, delayed by the chain
    latency, so that only the characters' shaping of them is heard. */
class DrivenCharacterStage
{
public:
    /** The characters' models, prepared by their owner before this stage. */
    explicit DrivenCharacterStage (CharacterModels& models) : characters (models) {}

    /** Allocates: every part for the spec's rate, block and latency. Then reset. */
    void prepare (const StageSpec& spec);
    void reset() noexcept;
    void follow (const ChainParameters& parameters) noexcept;

    /** Into the findings: the input's, then the characters'. */
    void process (juce::AudioBuffer<float>& pass, const PassContext& context, PassFindings& findings) noexcept;

    /** The console's alive factor for the coming block. */
    void setAliveTarget (float factor) noexcept { alive.setTarget (factor); }

    CharacterStage& getCharacters() noexcept { return characters; }
    const CharacterStage& getCharacters() const noexcept { return characters; }

private:
    ChainInput input;
    AliveStage alive;
    CharacterStage characters;
};
} // namespace zarvek::pre
