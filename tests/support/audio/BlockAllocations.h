#pragma once

// The audio thread's rule, checked on a whole plug-in processor: once prepared,
// no block touches the heap, whatever changes between blocks.

#include "support/audio/ParameterValues.h"
#include "support/audio/Signals.h"
#include "tools/allocation/AllocationCounter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace zarvek::test
{
/** Parameter changes (plain values) before a run of blocks, and how they run. */
struct BlockSettings
{
    const char* what;
    std::vector<std::pair<const char*, float>> parameters;
    bool bypassed = false;
    bool offline = false;
};

/** For each setting in turn: blocks of the prepared size, shorter ones and
    longer ones the bypass fader splits, each counted, then a reset (a host may
    reset between any two blocks). The processor is prepared for
    `preparedBlock` samples and has a parameter state named `parameters`. */
template <typename Processor>
void expectBlocksWithoutAllocation (Processor& processor, const std::vector<BlockSettings>& settings, double sampleRate, int preparedBlock,
                                    int repeats)
{
    const int channels = processor.getTotalNumInputChannels();
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> storage (channels, 4 * preparedBlock);

    for (const auto& change : settings)
    {
        SCOPED_TRACE (change.what);
        for (const auto& [id, value] : change.parameters)
            setPlain (processor.parameters, id, value);
        processor.setNonRealtime (change.offline);

        for (const int length : { preparedBlock, 100, 3 * preparedBlock + 17, preparedBlock })
            for (int repeat = 0; repeat < repeats; ++repeat)
            {
                juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), channels, 0, length);
                fillSine (block, 110.0 * (repeat + 1), sampleRate, 0.7f);

                allocation::ScopedCount count;
                if (change.bypassed)
                    processor.processBlockBypassed (block, midi);
                else
                    processor.processBlock (block, midi);
                ASSERT_EQ (count.count(), 0) << length << " samples, " << channels << " channels";
            }

        allocation::ScopedCount count;
        processor.reset();
        ASSERT_EQ (count.count(), 0) << "reset, " << channels << " channels";
    }
}
} // namespace zarvek::test
