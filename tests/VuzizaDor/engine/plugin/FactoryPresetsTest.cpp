/*
 * Applies each factory preset to a real processor and compares the result with a hand-written
 * table of plain values. Each text row is parsed into a name and a map from parameter ID to value,
 * and the row's index is also the number handed to applyFactoryPreset. The parameterised tests run
 * once per row, checking the values, what a listening host hears and the identity left in the
 * state. The remaining tests cover the preset list itself, the return to defaults and indices out
 * of range.
 */
#include "plugins/VuzizaDor/engine/plugin/FactoryPresets.h"
#include "plugins/VuzizaDor/engine/plugin/VuzizaDorAudioProcessor.h"
#include "plugins/shared/state/ParameterStateTree.h"
#include "support/audio/HostListener.h"
#include "support/audio/ParameterValues.h"
#include "support/audio/StateBlocks.h"
#include "support/editor/JuceEnvironment.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The factory presets as the product's documentation lists them, columns in this order.
const char* const columns[] = { "drive", "load", "iron", "glue", "output", "character", "alive", "sweet",
                                "predrive", "aliveamount", "busaliveamount", "sweetamount", "breathe" };
// Values are plain: "output" in dB, "character" and "breathe" as choice indices, "alive" and
// "sweet" as 0 or 1. Row order is significant, since a row's index is the preset's index.
const char* const rows[] = {
    "Init BUS               | 10 | 50 | 100 | 55 | 0 | 0 | 1 | 1 | 0 | 150 | 100 | 100 | 0",
    "01 - Clean Reference   | 0 | 0 | 100 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 100 | 0",
    "02 - Gentle Console    | 6 | 18 | 75 | 8 | 0 | 0 | 1 | 0 | 0 | 50 | 50 | 100 | 0",
    "03 - Classic Alive     | 10 | 35 | 100 | 15 | 0 | 0 | 1 | 0 | 0 | 100 | 100 | 100 | 1",
    "04 - PRE Alive Max     | 6 | 18 | 75 | 5 | 0 | 0 | 1 | 0 | 0 | 400 | 50 | 100 | 0",
    "05 - BUS Alive Max     | 18 | 45 | 115 | 20 | -1 | 1 | 1 | 0 | 0 | 50 | 400 | 100 | 0",
    "06 - Sweet Smile       | 6 | 18 | 75 | 8 | 0 | 0 | 1 | 1 | 0 | 75 | 75 | 100 | 0",
    "07 - Sweet Max         | 10 | 25 | 90 | 12 | -1 | 0 | 1 | 1 | 0 | 100 | 100 | 200 | 0",
    "08 - Deep Breathe      | 20 | 65 | 125 | 25 | -1 | 1 | 1 | 0 | 4 | 200 | 175 | 100 | 2",
    "09 - Drum Punch        | 35 | 45 | 110 | 40 | -2 | 2 | 1 | 0 | 6 | 125 | 150 | 100 | 1",
    "10 - Quiet Stems       | 12 | 35 | 100 | 12 | 0 | 0 | 1 | 0 | 15 | 125 | 100 | 100 | 1",
    "11 - Synth Colour      | 30 | 55 | 135 | 20 | -2 | 1 | 1 | 1 | 6 | 250 | 225 | 150 | 2",
    "12 - Full System Demo  | 75 | 75 | 150 | 45 | -3 | 1 | 1 | 1 | 12 | 400 | 400 | 175 | 2",
    "13 - BUS Drive Max     | 100 | 40 | 125 | 25 | -4 | 2 | 1 | 0 | 0 | 100 | 100 | 100 | 0",
};

struct Row
{
    std::string name;
    std::map<std::string, float> values;
};

// Splits a row at its bars: the first cell is the name, the rest follow the order of columns. The
// name is trimmed because the rows pad it to line up; std::stof skips the blanks before a number
// by itself. A row with too few cells makes std::stof throw on an empty cell, while cells beyond
// the last column are ignored.
Row parse (const char* line)
{
    std::istringstream text (line);
    Row row;
    std::getline (text, row.name, '|');
    row.name = juce::String (row.name).trim().toStdString();
    for (const auto* column : columns)
    {
        std::string cell;
        std::getline (text, cell, '|');
        row.values[column] = std::stof (cell);
    }
    return row;
}

using zarvek::test::listenWhile;

// The test parameter is an index into rows. GoogleTest builds a new fixture for each one, so every
// row starts with its own processor.
class BusFactoryPreset : public testing::TestWithParam<size_t>
{
protected:
    float plain (const char* id) { return zarvek::test::plain (processor.parameters, id); }
    void set (const char* id, float plainValue) { zarvek::test::setPlain (processor.parameters, id, plainValue); }

    zarvek::VuzizaDorAudioProcessor processor;
};

TEST_P (BusFactoryPreset, SetsItsRowAndNothingElse)
{
    const auto row = parse (rows[GetParam()]);

    // Start away from every row, with what no preset touches away from its default.
    const std::map<std::string, float> untouched { { "mixlink", 0.0f }, { "meterview", 2.0f },
                                                   { "realtimeQuality", 0.0f }, { "bounceQuality", 1.0f } };
    for (const auto& [id, value] : untouched)
        set (id.c_str(), value);
    for (const auto& [id, value] : row.values)
        set (id.c_str(), id == "output" ? 11.0f : 1.0f);
    // "gainmatch" is not a column, yet a preset switches it off; starting from 1 makes that
    // visible.
    set ("gainmatch", 1.0f);

    // Listening starts only now, so the changes made by the setup above are not recorded.
    const auto host = listenWhile (processor, [&] { processor.applyFactoryPreset (static_cast<int> (GetParam())); });

    // The tolerance covers the rounding of a plain value on its way through the normalised range
    // and back.
    for (const auto& [id, value] : row.values)
        EXPECT_NEAR (plain (id.c_str()), value, 1.0e-4f) << id;
    EXPECT_EQ (plain ("gainmatch"), 0.0f);
    for (const auto& [id, value] : untouched)
        EXPECT_EQ (plain (id.c_str()), value) << id;

    EXPECT_EQ (processor.parameters.state["dadereRursetKind"].toString(), "factory");
    EXPECT_EQ (processor.parameters.state["dadereRursetName"].toString().toStdString(), row.name);
    EXPECT_EQ (host.stateNotifications, 1);

    // One gesture per parameter, in the order the host sees them set.
    const std::vector<std::string> order { "Bus Drive", "Console Load", "Iron", "Glue", "Output", "Bus Character",
                                           "Sweet Amount", "Console Breathe", "Alive", "Sweet", "Gain Match",
                                           "Pre Drive", "Pre Alive Amount", "Bus Alive Amount" };
    // The order is the same for every row, so a gesture is expected even where the value already
    // matches: "alive" starts at 1 above and "Init BUS" also sets 1. The 14 names are the 13
    // columns plus "Gain Match".
    EXPECT_EQ (host.gestures, order);
}

TEST_P (BusFactoryPreset, TheSavedStateCarriesItsIdentity)
{
    processor.applyFactoryPreset (static_cast<int> (GetParam()));
    const auto xml = zarvek::test::stateXml (zarvek::test::saveState (processor));
    EXPECT_EQ (xml->getStringAttribute ("dadereRursetKind"), "factory");
    EXPECT_EQ (xml->getStringAttribute ("dadereRursetName").toStdString(), parse (rows[GetParam()]).name);
}

// The end of the range is exclusive: 14 rows give the indices 0 to 13, and a new row is picked up
// without a change here.
INSTANTIATE_TEST_SUITE_P (EveryRow, BusFactoryPreset, testing::Range<size_t> (0, std::size (rows)));

TEST (BusFactoryPresets, FourteenInTheMenu)
{
    ASSERT_EQ (zarvek::bus::factoryPresets.size(), std::size (rows));
    for (size_t i = 0; i < std::size (rows); ++i)
        EXPECT_EQ (zarvek::bus::factoryPresets[i].name, parse (rows[i]).name);
}

// Preset 3 goes first to move values off their defaults, such as "load" from 50 to 35 and
// "breathe" from 0 to 1. Applied directly to a new processor, preset 0 would pass even if it set
// nothing.
TEST (BusFactoryPresets, InitPresetIsTheFreshInstance)
{
    zarvek::VuzizaDorAudioProcessor fresh, applied;
    applied.applyFactoryPreset (3);
    applied.applyFactoryPreset (0);

    // Compares every parameter, including those no preset touches, at the same position in both
    // processors and without tolerance.
    for (auto* parameter : fresh.getParameters())
        EXPECT_EQ (parameter->getValue(), applied.getParameters()[parameter->getParameterIndex()]->getValue())
            << parameter->getName (32);
    EXPECT_EQ (applied.parameters.state["dadereRursetName"].toString(), "Init BUS");
}

TEST (BusFactoryPresets, IndicesOutsideTheTableDoNothing)
{
    // One below the table, the first index past its end (0 to 13 are valid), and one far beyond.
    for (const int index : { -1, 14, 1000 })
    {
        SCOPED_TRACE (index);
        zarvek::VuzizaDorAudioProcessor processor;
        auto& drive = *processor.parameters.getParameter ("drive");
        // 0.7 is normalised, so "drive" stands at 70 %, a value no row has. Together with the user
        // identity below, this means that applying any preset by mistake would show.
        drive.setValueNotifyingHost (0.7f);
        zarvek::setPresetIdentity (processor.parameters.state, "user", "Mine");
        zarvek::test::expectUnchangedAndUnheard (processor, [&] { processor.applyFactoryPreset (index); });
    }
}
} // namespace
