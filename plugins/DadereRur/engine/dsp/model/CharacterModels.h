#pragma once

#include "plugins/DadereRur/engine/dsp/characters/PreampCharacters.h"
#include "PreampModelLoading.h"
#include "plugins/shared/dsp/NeuralModelBank.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace zarvek::pre
{
/** The characters' neural models: one bank per character, prepared from the
    character's two model files once per preparation and run for the
    character the chain plays. A character whose files do not load plays its
    kernel path alone. */
class CharacterModels
{
public:
    /** Each character's 96 kHz and 48 kHz files, in the order of CharacterId. */
    using Files = std::array<PreampModelFiles, numCharacters>;
    /** Per character: modelLoad::idle, loading, ready or failed; read across threads. */
    using LoadStates = std::array<std::atomic<int>, numCharacters>;

    /** Without files every character fails to load. */
    CharacterModels() = default;
    explicit CharacterModels (const Files& modelFiles) : files (modelFiles) {}

    /** Loads every character in turn for the spec's rate and block size, on the
        calling thread (slow: it parses the files). */
    void prepare (const StageSpec& spec);
    /** Every loaded character's bank as the preparation left it (NeuralModelBank::reset). */
    void reset() noexcept;

    /** Prepares one character's bank once per preparation, for the rate and block
        size of the last preparation; true when it is ready. Indices outside 0..7
        give false. */
    bool load (int index);

    /** The largest latency of the banks that loaded, in samples; 0 when none did. */
    int getLatency() const noexcept;
    /** The character at this index loaded in this preparation. */
    bool isLoaded (int index) const noexcept;
    /** Loaded with its bank prepared: it can play. */
    bool isReady (CharacterId character) const noexcept;

    /** Runs the character's model over the first numChannels channels in place at
        the quality (0 ECO, 1 NORMAL, 2 HIGH); a change of quality takes effect at
        once when switchAtOnce. False when it could not run. */
    bool process (CharacterId character, juce::AudioBuffer<float>& buffer, int numChannels, int quality, bool switchAtOnce) noexcept;

    /** The character's model plays its quality at once from the next pass, no change
        of quality under way: for a voice that fills its memory again before it is heard. */
    void restart (CharacterId character) noexcept;

    /** The bank at this index; null outside 0..7. */
    NeuralModelBank* getBank (int index) noexcept;
    LoadStates& getLoadStates() noexcept { return loadStates; }

private:
    Files files {};
    std::array<NeuralModelBank, numCharacters> banks;
    LoadStates loadStates {};
    /** What a load prepares for; until the first preparation, 96 kHz and blocks of 512. */
    double sampleRate = 96000.0;
    int blockSize = 512;
};
} // namespace zarvek::pre
