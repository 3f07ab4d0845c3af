/*
 * Keeps one neural model bank per character and guards access to it by a load state. Preparation
 * stores the rate and block size, sets the states back to idle and loads the banks one after
 * another. Playback goes through isReady, so a character whose load failed reports false and its
 * signal is left alone.
 */
#include "CharacterModels.h"

#include <algorithm>

namespace zarvek::pre
{
namespace
{
    bool isCharacterIndex (int index) noexcept { return index >= 0 && index < numCharacters; }
} // namespace

void CharacterModels::prepare (const StageSpec& spec)
{
    // Both values must be set before the loads below, which read them.
    sampleRate = spec.sampleRate;
    blockSize = std::max (1, spec.maximumBlockSize);
    // Back to idle, or the once-only load would keep the bank of the last preparation.
    for (auto& state : loadStates)
        state.exchange (modelLoad::idle);

    for (int index = 0; index < numCharacters; ++index)
        load (index);
}

void CharacterModels::reset() noexcept
{
    for (auto& bank : banks)
        bank.reset();
}

bool CharacterModels::load (int index)
{
    if (! isCharacterIndex (index))
        return false;

    const auto slot = static_cast<std::size_t> (index);
    return loadModelBankOnce (loadStates[slot], banks[slot], files[slot], sampleRate, blockSize, preampCharacters[slot].displayName);
}

int CharacterModels::getLatency() const noexcept
{
    int latency = 0;
    // The maximum covers every loaded bank, not just the playing one, so changing character does
    // not change it. Latencies of 0 and 64 give 64.
    for (int index = 0; index < numCharacters; ++index)
        if (isLoaded (index))
            latency = std::max (latency, banks[static_cast<std::size_t> (index)].getAlignedLatency());
    return latency;
}

bool CharacterModels::isLoaded (int index) const noexcept
{
    return isCharacterIndex (index) && loadStates[static_cast<std::size_t> (index)].load() == modelLoad::ready;
}

bool CharacterModels::isReady (CharacterId character) const noexcept
{
    const auto index = static_cast<int> (character);
    // The state is tested first, so a bank still loading is not touched.
    return isLoaded (index) && banks[static_cast<std::size_t> (index)].isPrepared();
}

bool CharacterModels::process (CharacterId character, juce::AudioBuffer<float>& buffer, int numChannels, int quality, bool switchAtOnce) noexcept
{
    return isReady (character) && banks[static_cast<std::size_t> (character)].process (buffer, numChannels, quality, switchAtOnce);
}

void CharacterModels::restart (CharacterId character) noexcept
{
    // There is no range check here: the character must be a real one.
    banks[static_cast<std::size_t> (character)].restart();
}

NeuralModelBank* CharacterModels::getBank (int index) noexcept
{
    return isCharacterIndex (index) ? &banks[static_cast<std::size_t> (index)] : nullptr;
}
} // namespace zarvek::pre
