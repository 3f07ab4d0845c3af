// What the editor asks to repaint at its ticks. Its surfaces are full-window
// pictures: a tick that repainted the whole window would redraw them thirty
// times a second, for an editor where nothing moves.

#include "EditorFixture.h"
#include "plugins/VuzizaDor/engine/parameters/ParameterIds.h"
#include "ui/HeaderLayout.h"

namespace
{
using zarvek::bus::BusLayout;

/** Stands in for the editor's image cache to see every area the editor, or a
    child of it, asks to repaint; nothing is painted. */
struct RepaintRequests : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.push_back (everything);
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return false;
    }
    void releaseResources() override {}

    double pixels() const
    {
        double sum = 0.0;
        for (const auto& a : areas)
            sum += (double) a.getWidth() * a.getHeight();
        return sum;
    }

    juce::Rectangle<int> everything;
    std::vector<juce::Rectangle<int>> areas;
};

class BusEditorRepaints : public zarvek::test::BusEditorTest
{
protected:
    BusEditorRepaints()
    {
        editor->setVisible (true);
        requests->everything = editor->getLocalBounds();
        editor->setCachedComponentImage (requests);
        tick(); // the first tick takes in what the editor shows
        requests->areas.clear();
    }

    ~BusEditorRepaints() override { editor->setCachedComponentImage (nullptr); }

    static constexpr int ticksPerSecond = 30;
    RepaintRequests* requests = new RepaintRequests(); // owned by the editor
};

TEST_F (BusEditorRepaints, AnIdleEditorAsksForNoRepaintInASecond)
{
    tick (ticksPerSecond);
    EXPECT_EQ (requests->areas.size(), 0u) << requests->pixels() << " pixels";
}

TEST_F (BusEditorRepaints, AMovingMeterRepaintsItsOwnAreaAndTheBreathingMark)
{
    processor->outputPeak[0] = 0.5f;
    processor->outputRms[0] = 0.2f;
    tick (ticksPerSecond);

    const auto meter = editor->currentLayout()[BusLayout::outputMeter];
    const auto mark = zarvek::headerLayoutFor (editor->getWidth()).mark;
    ASSERT_FALSE (requests->areas.empty());
    for (const auto& area : requests->areas)
        EXPECT_TRUE (meter.contains (area) || mark.contains (area)) << area.toString();
    EXPECT_LT (requests->pixels(), 0.5 * editor->getWidth() * editor->getHeight());
}

TEST_F (BusEditorRepaints, ANewScoreboardReadingRepaintsTheScoreboardOnce)
{
    processor->loudnessMomentary = -14.0f;
    setFromHost (zarvek::bus::ids::meterView, 1.0f);
    tick (3);

    ASSERT_EQ (requests->areas.size(), 1u);
    EXPECT_EQ (requests->areas[0], editor->currentLayout()[BusLayout::scoreboard]);
}

TEST_F (BusEditorRepaints, ClearedHoldsRepaintBothSideMeters)
{
    processor->inputPeak[0] = 0.9f;
    processor->outputPeak[1] = 0.9f;
    tick (3);
    processor->inputPeak[0] = 0.0f;
    processor->outputPeak[1] = 0.0f;
    tick (ticksPerSecond * 3); // shown peaks have fallen; the holds are still up

    requests->areas.clear();
    click (button ("SCOREBOARD RESET"));
    tick();
    const auto& row = editor->currentLayout();
    const auto asked = [&] (juce::Rectangle<int> area)
    { return std::find (requests->areas.begin(), requests->areas.end(), area) != requests->areas.end(); };
    EXPECT_TRUE (asked (row[BusLayout::inputMeter]));
    EXPECT_TRUE (asked (row[BusLayout::outputMeter]));
}
} // namespace
