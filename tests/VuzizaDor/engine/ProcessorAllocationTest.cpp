#include "plugins/VuzizaDor/engine/VuzizaDorAudioProcessor.h"
#include "support/AllocationCounter.h"
#include "support/JuceEnvironment.h"
#include "support/ParameterValues.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using zarvek::test::ScopedAllocationCount;

struct Settings
{
    const char* what;
    std::vector<std::pair<const char*, float>> parameters;
    bool bypassed = false;
    bool offline = false;
};

/** The whole block routine at every quality, with every stage in use and
    changes of every kind between blocks, never touches the heap once
    prepared: blocks of the prepared size, shorter ones and longer ones the
    fader splits; nor does a reset between them. */
TEST (BusAudioPath, ProcessesWithoutAllocating)
{
    const Settings changes[] = {
        { "defaults", {} },
        { "ECO", { { "realtimeQuality", 0.0f } } },
        { "HIGH, while ECO still warms up", { { "realtimeQuality", 2.0f } } },
        { "everything moves", { { "drive", 100.0f }, { "load", 100.0f }, { "iron", 150.0f }, { "glue", 100.0f }, { "output", -12.0f } } },
        { "PUNCH, deep breathe", { { "character", 2.0f }, { "breathe", 2.0f } } },
        { "sweet amount glides", { { "sweetamount", 200.0f }, { "busaliveamount", 400.0f } } },
        { "sweet off, alive off, gain match", { { "sweet", 0.0f }, { "alive", 0.0f }, { "gainmatch", 1.0f } } },
        { "bypassed", {}, true },
        { "back from bypass", {} },
        { "bounce at ECO", { { "bounceQuality", 0.0f } }, false, true },
        { "bounce at NORMAL: the bank switches at once", { { "bounceQuality", 1.0f } }, false, true },
        { "bounce at HIGH", { { "bounceQuality", 2.0f } }, false, true },
    };

    VuzizaDorAudioProcessor processor;
    constexpr int prepared = 256;
    processor.prepareToPlay (44100.0, prepared);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> storage (2, 4 * prepared);

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        for (const auto& [id, value] : change.parameters)
            zarvek::test::setPlain (processor.parameters, id, value);
        processor.setNonRealtime (change.offline);

        for (const int length : { prepared, 100, 3 * prepared + 17, prepared })
            for (int repeat = 0; repeat < 12; ++repeat)
            {
                juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), 2, 0, length);
                zarvek::test::fillSine (block, 110.0 * (repeat + 1), 44100.0, 0.7f);

                ScopedAllocationCount count;
                if (change.bypassed)
                    processor.processBlockBypassed (block, midi);
                else
                    processor.processBlock (block, midi);
                ASSERT_EQ (count.count(), 0) << length << " samples";
            }

        // A host may reset the processor between any two blocks.
        ScopedAllocationCount count;
        processor.reset();
        ASSERT_EQ (count.count(), 0) << "reset";
    }
}
} // namespace
