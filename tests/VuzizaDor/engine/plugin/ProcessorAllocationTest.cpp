#include "plugins/VuzizaDor/engine/plugin/VuzizaDorAudioProcessor.h"
#include "support/audio/BlockAllocations.h"
#include "support/editor/JuceEnvironment.h"

#include <gtest/gtest.h>

namespace
{
/** The whole block routine at every quality, with every stage in use and
    changes of every kind between blocks, never touches the heap once
    prepared; nor does a reset between blocks. */
TEST (BusAudioPath, ProcessesWithoutAllocating)
{
    const std::vector<zarvek::test::BlockSettings> changes = {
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

    zarvek::VuzizaDorAudioProcessor processor;
    constexpr int prepared = 256;
    processor.prepareToPlay (44100.0, prepared);
    zarvek::test::expectBlocksWithoutAllocation (processor, changes, 44100.0, prepared, 12);
}
} // namespace
