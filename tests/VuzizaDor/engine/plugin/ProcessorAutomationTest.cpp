// The BUS under moving automation whose values arrive at the same samples
// whatever blocks the host sends: each block is cut into calls where a value
// changes, as the VST3 client cuts a host's call, and the value is there when
// its call starts, on any sample (the client holds a continuous value's point
// back within 32 samples of a part's ends; this cut does not, so blocks of 7
// and 511 carry points anywhere).

#include "plugins/VuzizaDor/engine/plugin/VuzizaDorAudioProcessor.h"
#include "support/audio/ParameterValues.h"
#include "support/audio/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int seconds = 1;
constexpr int length = static_cast<int> (rate) * seconds;

/** A parameter's plain value from a sample on. */
struct Change
{
    int at;
    const char* id;
    float value;
};

/** Every control moving: ramps sent as values every 37 samples (on no block's
    grid and on no 10 ms hop's), switches at odd samples. */
std::vector<Change> movingAutomation()
{
    struct Ramp
    {
        const char* id;
        float from, to;
    };
    const Ramp ramps[] = { { "drive", 0.0f, 100.0f }, { "load", 0.0f, 100.0f }, { "iron", 0.0f, 150.0f }, { "glue", 0.0f, 100.0f },
                           { "output", -12.0f, 12.0f }, { "sweetamount", 0.0f, 200.0f }, { "busaliveamount", 0.0f, 400.0f } };
    constexpr int every = 37;
    std::vector<Change> changes;
    for (int at = 0; at < length; at += every)
        for (const auto& ramp : ramps)
            changes.push_back ({ at, ramp.id, ramp.from + (ramp.to - ramp.from) * static_cast<float> (at) / length });
    const Change switches[] = { { 14401, "character", 2.0f }, { 21613, "breathe", 2.0f }, { 29999, "sweet", 0.0f },
                                { 33331, "alive", 0.0f }, { 40003, "character", 1.0f }, { 44447, "breathe", 1.0f } };
    changes.insert (changes.end(), std::begin (switches), std::end (switches));
    std::stable_sort (changes.begin(), changes.end(), [] (const Change& a, const Change& b) { return a.at < b.at; });
    return changes;
}

struct Blocks
{
    int sent;
    int declared = 0; ///< the most a call carries, as the host declares it; 0: what it sends
};

void PrintTo (const Blocks& b, std::ostream* os) { *os << "blocks of " << b.sent << " declared as " << b.declared; }

/** The processor over music in the host's blocks, each cut where a value arrives. */
juce::AudioBuffer<float> render (const Blocks& blocks, const std::vector<Change>& changes)
{
    zarvek::VuzizaDorAudioProcessor processor;
    processor.setNonRealtime (true);
    processor.prepareToPlay (rate, blocks.declared > 0 ? blocks.declared : blocks.sent);

    auto output = zarvek::test::stereoNoise (length, 9, 0.3f);
    juce::MidiBuffer midi;
    auto next = changes.begin();
    for (int start = 0; start < length;)
    {
        while (next != changes.end() && next->at == start)
        {
            zarvek::test::setPlain (processor.parameters, next->id, next->value);
            ++next;
        }
        const int blockEnd = std::min (length, (start / blocks.sent + 1) * blocks.sent);
        const int end = next != changes.end() ? std::min (blockEnd, next->at) : blockEnd;
        juce::AudioBuffer<float> call (output.getArrayOfWritePointers(), 2, start, end - start);
        processor.processBlock (call, midi);
        start = end;
    }
    return output;
}

class BusAutomation : public testing::TestWithParam<Blocks>
{
};

/** Bit for bit what one sample a call gives. */
TEST_P (BusAutomation, ValuesAtTheSameSamplesPlayTheSameInAnyBlocks)
{
    const auto changes = movingAutomation();
    static const auto reference = render ({ 1 }, changes);
    const auto blocks = render (GetParam(), changes);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            ASSERT_EQ (blocks.getSample (c, i), reference.getSample (c, i)) << "channel " << c << " sample " << i;
}

INSTANTIATE_TEST_SUITE_P (HostBlocks, BusAutomation,
                          testing::Values (Blocks { 7 }, Blocks { 64 }, Blocks { 511 }, Blocks { 4096 }, Blocks { 4096, 511 }, Blocks { 4096, 7 }),
                          [] (const testing::TestParamInfo<Blocks>& info)
                          {
                              return "Sent" + std::to_string (info.param.sent)
                                     + (info.param.declared > 0 ? "Declared" + std::to_string (info.param.declared) : "");
                          });
} // namespace
