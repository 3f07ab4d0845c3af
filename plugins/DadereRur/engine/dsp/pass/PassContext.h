#pragma once

#include "CharacterPush.h"
#include "plugins/DadereRur/engine/dsp/characters/PreampCharacters.h"
#include "plugins/shared/dsp/PieceRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace zarvek::console
{
struct PsuTelemetryChannel;
}

namespace zarvek::pre
{
/** What the block routine tells the chain about a block. */
struct BlockContext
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

/** A change of preamp whose fade ends within a pass: from the sample `at` on
    the incoming `character` is heard alone. */
struct CharacterTakeover
{
    int at = 0;
    CharacterId character = CharacterId::discrete12;
};

/** What the chain hands every stage with a pass besides its samples: the
    block's facts, and what the stages before found for the ones after (each
    field says who writes it). */
struct PassContext
{
    BlockContext block;
    int numChannels = 2; ///< of the pass: 1 or 2
    /** The character heard as the pass starts (CharacterStage, when it follows "model"). */
    CharacterId character = CharacterId::discrete12;
    /** Where in the pass another character takes its place, when a fade ends in it (CharacterStage, likewise). */
    std::optional<CharacterTakeover> takeover;

    /** Headroom used (ChainControls) and the input's heat (ChainInput), over the pass. */
    CharacterPush push;
    PieceRamp texture; ///< percent (ChainControls)
    float mix = 1.0f;  ///< 0..1, as the pass ends (ChainControls)

    const juce::AudioBuffer<float>* dry = nullptr; ///< the pass as it came in (ChainInput)
    float inputPeak = 0.0f;                        ///< after input gain and pre-drive (ChainInput)
    /** While the preamp changes: the incoming character and its share of each sample (CharacterStage). */
    std::optional<CharacterId> incoming;
    const float* incomingShares = nullptr;
    float activity = 0.0f; ///< the largest change the character made to a sample (CharacterStage)
    float drive = 0.0f;    ///< how hard the heard character is driven, 0..1 (CharacterStage)
};
} // namespace zarvek::pre
