#pragma once

#include "ControlCourses.h"
#include "plugins/DadereRur/engine/dsp/characters/PreampCharacters.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace zarvek::console
{
class PsuTelemetryChannel;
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

/** What the chain hands every stage with a pass besides its samples. The
    stages read it and never change it. */
struct PassContext
{
    BlockContext block;
    int numChannels = 2; ///< of the pass: 1 or 2
    /** The character heard as the pass starts. */
    CharacterId character = CharacterId::discrete12;
    /** Where in the pass another character takes its place, when a fade ends in it. */
    std::optional<CharacterTakeover> takeover;
    ControlCourses controls;
    /** The pass as it came in, bounded, before any stage changed it. */
    const juce::AudioBuffer<float>& dryCopy;
};

/** What the input found in the pass: written by ChainInput alone. */
struct InputFindings
{
    float peak = 0.0f; ///< after input gain and pre-drive
};

/** What the characters found in the pass: written by CharacterStage alone. */
struct CharacterFindings
{
    /** While the preamp changes: the incoming character and its share of each sample. */
    std::optional<CharacterId> incoming;
    const float* incomingShares = nullptr;
    float activity = 0.0f; ///< the largest change the character made to a sample
    float drive = 0.0f;    ///< how hard the heard character is driven, 0..1
};

/** What the stages report with a pass for the ones after them, each part
    written by one stage; a stage that runs before the writer reads the
    neutral values below. */
struct PassFindings
{
    InputFindings input;
    CharacterFindings character;
};
} // namespace zarvek::pre
