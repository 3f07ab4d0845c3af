#pragma once

#include "plugins/shared/dsp/NeuralModelBank.h"

#include <atomic>
#include <cstdint>

namespace zarvek::pre
{
/** Load state of one character's models, shared between threads. */
namespace modelLoad
{
    constexpr int idle = 0;
    constexpr int loading = 1;
    constexpr int ready = 2;
    constexpr int failed = 3;
} // namespace modelLoad

/** An embedded model file: read-only bytes without a terminating zero. */
struct EmbeddedModelFile
{
    const void* data = nullptr;
    std::uint64_t size = 0;
};

/** A character's two embedded model files. */
struct PreampModelFiles
{
    EmbeddedModelFile rate96;
    EmbeddedModelFile rate48;
};

/** Prepares the bank once per preparation: only the caller that moves the state from idle
    to loading prepares it and publishes ready or failed; every other caller, and every
    later call until the state is set back to idle, gets whether the bank is ready. */
bool loadModelBankOnce (std::atomic<int>& state, NeuralModelBank& bank, const PreampModelFiles& files,
                        double rate, int blockSize, const juce::String& name);
} // namespace zarvek::pre
