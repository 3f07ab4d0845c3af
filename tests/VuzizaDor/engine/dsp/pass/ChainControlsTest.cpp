#include "plugins/VuzizaDor/engine/dsp/pass/ChainControls.h"
#include "plugins/VuzizaDor/engine/parameters/ChainParameters.h"
#include "plugins/VuzizaDor/engine/plugin/VuzizaDorAudioProcessor.h"
#include "support/audio/ParameterValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using zarvek::bus::ControlSteps;
using zarvek::bus::PieceContext;
using zarvek::bus::StepPart;

/** The hop divides into the fewest steps of at most 1 ms (floor (rate / 1000)
    samples), as evenly as whole samples allow: 48 kHz, hop 480: 10 of 48;
    44.1 kHz, hop 441, at most 44: 11 of 40 or 41; 8.85 kHz, hop 89 (88.5
    rounded up), at most 8: 12, the most at any rate, of 7 or 8; 768 kHz, hop
    7,680: 10 of 768. */
TEST (ControlSteps, DivideTheHopIntoStepsOfAtMostAMillisecond)
{
    struct Case
    {
        double rate;
        int hop, count, shortest, longest;
    };
    const Case cases[] = { { 48000.0, 480, 10, 48, 48 }, { 44100.0, 441, 11, 40, 41 }, { 8850.0, 89, 12, 7, 8 }, { 768000.0, 7680, 10, 768, 768 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        const auto steps = ControlSteps::forHop (c.rate, c.hop);
        ASSERT_EQ (steps.count(), c.count);
        EXPECT_EQ (steps.startOf (0), 0);
        EXPECT_EQ (steps.startOf (c.count), c.hop);
        int shortest = c.hop, longest = 0;
        for (int k = 0; k < c.count; ++k)
        {
            shortest = std::min (shortest, steps.lengthOf (k));
            longest = std::max (longest, steps.lengthOf (k));
            for (int position = steps.startOf (k); position < steps.startOf (k + 1); ++position)
                ASSERT_EQ (steps.stepAt (position), k) << position;
        }
        EXPECT_EQ (shortest, c.shortest);
        EXPECT_EQ (longest, c.longest);
    }
}

/** A piece of 100 samples from sample 40 of a hop of ten 48-sample steps, the
    load moving, lies in three parts: 8 samples at the end of step 0, step 1
    whole, 44 of step 2. With every course held still the steps make one part.
    A piece that is its own hop is one step. */
TEST (PieceContext, VisitsAPieceAStepAtATime)
{
    struct Part
    {
        int first, count, step, offset, length;
        bool operator== (const Part& o) const { return first == o.first && count == o.count && step == o.step && offset == o.offset && length == o.length; }
    };
    const auto partsOf = [] (const PieceContext& context, int n)
    {
        std::vector<Part> parts;
        context.forEachStep (n, [&] (const StepPart& p) { parts.push_back ({ p.first, p.count, p.step, p.offset, p.length }); });
        return parts;
    };

    PieceContext inHop;
    inHop.hopLength = 480;
    inHop.steps = ControlSteps::forHop (48000.0, 480);
    inHop.offset = 40;
    EXPECT_EQ (partsOf (inHop, 100), (std::vector<Part> { { 0, 100, 0, 40, 144 } })) << "held still";
    for (int k = 0; k < inHop.steps.count(); ++k)
        inHop.effectiveLoad.inStep[k] = { 0.1f * static_cast<float> (k), 0.1f * static_cast<float> (k + 1) };
    EXPECT_EQ (partsOf (inHop, 100), (std::vector<Part> { { 0, 8, 0, 40, 48 }, { 8, 48, 1, 0, 48 }, { 56, 44, 2, 0, 48 } })) << "moving";

    PieceContext alone;
    EXPECT_EQ (partsOf (alone, 100), (std::vector<Part> { { 0, 100, 0, 0, 100 } }));
}

class ChainControls : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const auto& [id, value] : { std::pair { "drive", 0.0f }, { "load", 100.0f }, { "character", 0.0f } })
            set (id, value);
        context.hopLength = 480;
        context.steps = ControlSteps::forHop (48000.0, 480);
        controls.follow (parameters);
        controls.prepare (zarvek::StageSpec { 48000.0, 480, 2 });
    }

    void set (const char* id, float value) { zarvek::test::setPlain (processor.parameters, id, value); }

    zarvek::VuzizaDorAudioProcessor processor;
    zarvek::bus::ChainParameters parameters { processor.parameters };
    zarvek::bus::ChainControls controls;
    PieceContext context;
};

/** A value that arrives inside a step is taken from the next step on: "drive"
    then ramps over 50 ms (2,400 samples), 0.02 per 48-sample step; the
    character glides with its 70 ms one-pole, 2 (1 - e^(-48 / 3,360)) =
    0.0284 of the way to PUNCH in the first step. */
TEST_F (ChainControls, AValueIsTakenFromTheNextStepOn)
{
    controls.startHop (0.0f);
    controls.advance (0, context);
    set ("drive", 100.0f);
    set ("character", 2.0f);
    controls.follow (parameters);
    EXPECT_TRUE (context.drive.inStep[0].isSteady());
    EXPECT_TRUE (context.character.inStep[0].isSteady());

    controls.advance (1, context);
    EXPECT_FLOAT_EQ (context.drive.inStep[1].start, 0.0f);
    EXPECT_FLOAT_EQ (context.drive.inStep[1].end, 0.02f);
    EXPECT_FLOAT_EQ (context.character.inStep[1].start, 0.0f);
    EXPECT_NEAR (context.character.inStep[1].end, 2.0 * (1.0 - std::exp (-48.0 / 3360.0)), 1.0e-6);
    controls.advance (2, context);
    EXPECT_FLOAT_EQ (context.drive.inStep[2].start, 0.02f);
    EXPECT_FLOAT_EQ (context.drive.inStep[2].end, 0.04f);
}

/** The programme's share of the load glides over the hop from where the last
    hop's analysis put it to where this one's does: load 100 %, the programme
    mix from 0 to 0.5, so E ends step k at 0.22 + 0.78 x 0.5 x (k + 1) / 10,
    each step starting where the last ended. */
TEST_F (ChainControls, TheProgrammesShareOfTheLoadGlidesOverTheHop)
{
    controls.startHop (0.0f);
    controls.startHop (0.5f);
    float last = 0.22f;
    for (int k = 0; k < context.steps.count(); ++k)
    {
        controls.advance (k, context);
        const auto& course = context.effectiveLoad.inStep[k];
        EXPECT_FLOAT_EQ (course.start, last) << k;
        EXPECT_NEAR (course.end, 0.22 + 0.78 * 0.5 * (k + 1) / 10.0, 1.0e-6) << k;
        last = course.end;
    }
}
} // namespace
