#include "PreampModelLoading.h"

namespace zarvek::pre
{
bool loadModelBankOnce (std::atomic<int>& state, NeuralModelBank& bank, const PreampModelFiles& files,
                        double rate, int blockSize, const juce::String& name)
{
    int expected = modelLoad::idle;
    if (! state.compare_exchange_strong (expected, modelLoad::loading))
        return expected == modelLoad::ready;

    // The PRE runs no neural model at ECO, so its banks never prepare that slot.
    constexpr bool withEco = false;
    const bool loaded = bank.prepare (rate, blockSize, files.rate96.data, files.rate96.size,
                                      files.rate48.data, files.rate48.size, name, withEco);

    state.store (loaded ? modelLoad::ready : modelLoad::failed, std::memory_order_release);
    return loaded;
}
} // namespace zarvek::pre
