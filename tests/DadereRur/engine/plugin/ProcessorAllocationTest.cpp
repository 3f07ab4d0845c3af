#include "plugins/DadereRur/engine/plugin/DadereRurAudioProcessor.h"
#include "support/audio/BlockAllocations.h"
#include "support/editor/JuceEnvironment.h"

#include <gtest/gtest.h>

namespace
{
/** The whole block routine, with every stage in use and changes of every kind
    between blocks, never touches the heap once prepared: blocks of the
    prepared size, shorter ones and longer ones the fader splits; nor does a
    reset between them. */
TEST (ProcessorAudioPath, ProcessesWithoutAllocating)
{
    const std::vector<zarvek::test::BlockSettings> changes = {
        { "defaults", {} },
        { "each character", { { "model", 1.0f } } },
        { "GR hot", { { "model", 2.0f }, { "input", 24.0f }, { "headroom", 0.0f }, { "texture", 150.0f } } },
        { "P1", { { "model", 3.0f } } },
        { "73", { { "model", 4.0f } } },
        { "25", { { "model", 5.0f } } },
        { "RED", { { "model", 6.0f } } },
        { "4K, alive off", { { "model", 7.0f }, { "alive", 0.0f } } },
        { "low cut on, glide, slopes", { { "lowcutenabled", 1.0f }, { "lowcutfreq", 400.0f }, { "lowcutslope", 0.0f } } },
        { "low cut slope change", { { "lowcutslope", 2.0f }, { "lowcutfreq", 20.0f } } },
        { "mix, output, gain match", { { "mix", 40.0f }, { "output", -12.0f }, { "levelmatch", 1.0f } } },
        { "mix link, eco", { { "mixlink", 1.0f }, { "eco", 1.0f } } },
        { "HIGH quality", { { "eco", 0.0f }, { "realtimeQuality", 1.0f } } },
        { "bypassed", {}, true },
        { "back from bypass", {} },
        { "bounce at ECO", { { "bounceQuality", 0.0f } }, false, true },
        { "bounce at HIGH: the bank switches at once", { { "bounceQuality", 2.0f } }, false, true },
    };

    for (const int channels : { 2, 1 })
    {
        zarvek::DadereRurAudioProcessor processor;
        juce::AudioProcessor::BusesLayout layout;
        const auto set = juce::AudioChannelSet::canonicalChannelSet (channels);
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        ASSERT_TRUE (processor.setBusesLayout (layout));

        constexpr int prepared = 256;
        processor.prepareToPlay (44100.0, prepared);
        zarvek::test::expectBlocksWithoutAllocation (processor, changes, 44100.0, prepared, 8);
    }
}
} // namespace
