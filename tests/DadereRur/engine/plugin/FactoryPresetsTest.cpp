/*
 * Applies the rows of the factory preset table to real processors and checks what changes, what
 * stays and what the host is told. The parameterised tests run once per row, so a new row is
 * covered without further code. The others fix rules about the table as a whole: its first row
 * equals a fresh instance, one row alone switches "alive" off, and an index outside the table has
 * no effect.
 */
#include "plugins/DadereRur/engine/plugin/DadereRurAudioProcessor.h"
#include "plugins/DadereRur/engine/plugin/FactoryPresets.h"
#include "support/audio/HostListener.h"
#include "support/audio/StateBlocks.h"
#include "support/editor/JuceEnvironment.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
using zarvek::pre::factoryPresets;

using zarvek::test::listenWhile;

// The test parameter is an index into the preset table.
class FactoryPreset : public testing::TestWithParam<size_t>
{
protected:
    float plain (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }

    zarvek::DadereRurAudioProcessor processor;
};

TEST_P (FactoryPreset, SetsExactlyItsRows)
{
    const auto& row = factoryPresets[GetParam()];

    // Start far from every row, with the settings no preset may touch switched away from defaults.
    const std::map<std::string, float> untouched { { "eco", 1.0f }, { "mixlink", 1.0f },
                                                   { "realtimeQuality", 1.0f }, { "bounceQuality", 1.0f } };
    // Set to 1, which differs from what a fresh instance has for eco, mixlink, realtimeQuality and
    // bounceQuality, so a preset that reset them would show.
    for (const auto& [id, value] : untouched)
        processor.setParameterValueWithGesture (id, value);
    processor.setParameterValueWithGesture ("levelmatch", 1.0f);
    processor.setParameterValueWithGesture ("lowcut", 5.0f);
    processor.setParameterValueWithGesture ("lowcutfreq", 333.0f);
    // The opposite of what the row asks for, so the preset has to move the switch whichever way
    // the row sets it.
    processor.setParameterValueWithGesture ("lowcutenabled", row.lowCutHz > 0.0f ? 0.0f : 1.0f);
    processor.setParameterValueWithGesture ("input", -20.0f);

    // Listens only around the preset itself, so the gestures of the set-up above are not counted.
    const auto host = listenWhile (processor, [&] { processor.applyFactoryPreset (static_cast<int> (GetParam())); });

    EXPECT_EQ (plain ("model"), static_cast<float> (row.model));
    EXPECT_NEAR (plain ("input"), row.input, 1.0e-4f);
    EXPECT_NEAR (plain ("headroom"), row.headroom, 1.0e-4f);
    EXPECT_NEAR (plain ("texture"), row.texture, 1.0e-4f);
    EXPECT_NEAR (plain ("mix"), row.mix, 1.0e-4f);
    EXPECT_NEAR (plain ("output"), row.output, 1.0e-4f);
    EXPECT_EQ (plain ("lowcut"), 0.0f);
    // A row with 0 Hz means no low cut: the switch goes off and the frequency returns to its
    // default of 50 Hz, as 0 lies below the range's 20 Hz.
    EXPECT_NEAR (plain ("lowcutfreq"), row.lowCutHz > 0.0f ? row.lowCutHz : 50.0f, 1.0e-3f);
    EXPECT_EQ (plain ("lowcutenabled"), row.lowCutHz > 0.0f ? 1.0f : 0.0f);
    EXPECT_EQ (plain ("lowcutslope"), static_cast<float> (row.lowCutSlope));
    EXPECT_EQ (plain ("levelmatch"), 0.0f);
    EXPECT_EQ (plain ("alive"), static_cast<float> (row.alive));

    for (const auto& [id, value] : untouched)
        EXPECT_EQ (plain (id.c_str()), value) << id;

    EXPECT_EQ (processor.parameters.state["dadereRursetKind"].toString(), "factory");
    EXPECT_EQ (processor.parameters.state["dadereRursetName"].toString(), row.name);
    // Twelve gestures are the sixteen parameters less the four untouched ones. The host hears of
    // the changed state once for the whole preset, not once per parameter.
    EXPECT_EQ (host.gestures.size(), 12u);
    EXPECT_EQ (host.stateNotifications, 1);
}

// Comparing whole blocks also catches a preset value that shifts when it is stored and read back.
TEST_P (FactoryPreset, SurvivesAHostRoundTrip)
{
    processor.applyFactoryPreset (static_cast<int> (GetParam()));
    const auto saved = zarvek::test::saveState (processor);

    zarvek::DadereRurAudioProcessor restored;
    zarvek::test::restoreState (restored, saved);

    EXPECT_EQ (zarvek::test::saveState (restored), saved);
    EXPECT_EQ (restored.parameters.state["dadereRursetName"].toString(), factoryPresets[GetParam()].name);
}

// The end of the range is exclusive, so the last index is size - 1.
INSTANTIATE_TEST_SUITE_P (EveryRow, FactoryPreset, testing::Range<size_t> (0, factoryPresets.size()));

TEST (FactoryPresets, InitPresetIsTheFreshInstance)
{
    zarvek::DadereRurAudioProcessor fresh, applied;
    applied.applyFactoryPreset (0);

    // Compares normalised values first, so a mismatch names its parameter; the block comparison
    // then covers the rest of the saved state.
    for (auto* parameter : fresh.getParameters())
        EXPECT_EQ (parameter->getValue(), applied.getParameters()[parameter->getParameterIndex()]->getValue())
            << parameter->getName (32);
    EXPECT_EQ (zarvek::test::saveState (applied), zarvek::test::saveState (fresh));
}

TEST (FactoryPresets, OnlyCleanReferenceSwitchesAliveOff)
{
    // Rows are told apart by position, so moving the row at index 1 breaks this even if its values
    // stay the same.
    for (size_t i = 0; i < factoryPresets.size(); ++i)
        EXPECT_EQ (factoryPresets[i].alive, i == 1 ? 0 : 1) << factoryPresets[i].name;
}

TEST (FactoryPresets, IndicesOutsideTheTableDoNothing)
{
    // 11 is meant as the first index past the end: the table may hold no more than eleven rows,
    // and this number has to move when one is added.
    for (const int index : { -1, 11, 1000 })
    {
        SCOPED_TRACE (index);
        zarvek::DadereRurAudioProcessor processor;
        // Moves a value off its default, so that an index wrongly treated as the first preset
        // would be seen to reset it.
        processor.setParameterValueWithGesture ("input", 7.0f);
        zarvek::test::expectUnchangedAndUnheard (processor, [&] { processor.applyFactoryPreset (index); });
    }
}
} // namespace
