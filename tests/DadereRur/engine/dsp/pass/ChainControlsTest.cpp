#include "plugins/DadereRur/engine/dsp/pass/ChainControls.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using zarvek::pre::ChainControls;
using zarvek::pre::ControlCourses;

constexpr double rate = 48000.0;
/** A host pass longer than every ramp: 30 ms of "mix" and of "input" is 1440 samples, 40 ms of "headroom" and "texture" 1920. */
constexpr int hostPass = 4096;

struct Targets
{
    float headroomDb, texturePercent, mixFraction, inputDb;
};

/** The defaults: 20.4 dB of headroom, texture 100 %, all wet, input 0 dB. */
constexpr Targets still { 20.4f, 100.0f, 1.0f, 0.0f };

ChainControls preparedAt (const Targets& t)
{
    ChainControls controls;
    controls.prepare ({ rate, hostPass, 2 });
    controls.setTargets (t.headroomDb, t.texturePercent, t.mixFraction, t.inputDb);
    controls.reset();
    return controls;
}

/** Each control's value at every sample of n, as the courses of the passes give them. */
struct Values
{
    std::vector<float> headroomUsed, texture, mix, inputHeat;

    void add (const ControlCourses& courses, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            headroomUsed.push_back (courses.headroomUsed.at (i, n));
            texture.push_back (courses.texture.at (i, n));
            mix.push_back (courses.mix.at (i, n));
            inputHeat.push_back (courses.inputHeat.at (i, n));
        }
    }
};

TEST (ChainControls, MoveByThePassLengthAlongCoursesThatJoin)
{
    ChainControls controls;
    controls.setTargets (20.4f, 100.0f, 1.0f, 0.0f);
    controls.prepare ({ rate, hostPass, 2 });
    const auto held = controls.advance (480);
    EXPECT_TRUE (held.headroomUsed.isSteady() && held.texture.isSteady() && held.mix.isSteady() && held.inputHeat.isSteady());
    EXPECT_NEAR (held.headroomUsed.end, 0.15f, 1.0e-6f);
    EXPECT_EQ (held.inputHeat.end, 0.0f);

    // Headroom and texture ramp over 40 ms (1920 samples), mix over 30 ms (1440).
    // Each pass's course starts where the last one ended; the headroom used is
    // 1 - headroom / 24 (0.15 at 20.4 dB, 0.3625 at 15.3 dB, 0.7875 at 5.1 dB).
    // Input's heat ramps over 30 ms too, straight from 0 to its target's heat: at
    // +18 dB half way up a smooth step to 0.2, so 0.1, a third of which after 480 samples.
    controls.setTargets (0.0f, 150.0f, 0.0f, 18.0f);
    const auto first = controls.advance (480);
    EXPECT_EQ (first.inputHeat.start, 0.0f);
    EXPECT_NEAR (first.inputHeat.end, 0.1f / 3.0f, 1.0e-6f);
    EXPECT_NEAR (first.headroomUsed.start, 0.15f, 1.0e-6f);
    EXPECT_NEAR (first.headroomUsed.end, 0.3625f, 1.0e-5f);
    EXPECT_EQ (first.texture.start, 100.0f);
    EXPECT_NEAR (first.texture.end, 112.5f, 1.0e-3f);
    EXPECT_EQ (first.mix.start, 1.0f);
    EXPECT_NEAR (first.mix.end, 2.0f / 3.0f, 1.0e-4f);

    const auto second = controls.advance (960);
    EXPECT_EQ (second.headroomUsed.start, first.headroomUsed.end);
    EXPECT_NEAR (second.headroomUsed.end, 0.7875f, 1.0e-4f);
    EXPECT_EQ (second.texture.start, first.texture.end);
    EXPECT_EQ (second.mix.end, 0.0f);
    EXPECT_NEAR (second.inputHeat.end, 0.1f, 1.0e-6f);

    const auto last = controls.advance (4096);
    EXPECT_EQ (last.headroomUsed.end, 1.0f);
    EXPECT_EQ (last.texture.end, 150.0f);
}

struct Jump
{
    const char* what; ///< the test's name
    Targets to;
    int played;                  ///< samples of the ramps already played in an earlier pass
    std::vector<int> passes;     ///< how the chain cuts the host pass that follows
};

void PrintTo (const Jump& c, std::ostream* os) { *os << c.what; }

const Jump jumps[] = {
    { "AllFour", { 0.0f, 0.0f, 0.2f, 24.0f }, 0, { 1440, 480, 2176 } },
    { "HeadroomAlone", { 0.0f, 100.0f, 1.0f, 0.0f }, 0, { 1920, 2176 } },
    { "TextureAlone", { 20.4f, 150.0f, 1.0f, 0.0f }, 0, { 1920, 2176 } },
    { "MixAlone", { 20.4f, 100.0f, 0.0f, 0.0f }, 0, { 1440, 2656 } },
    { "InputAboveItsHeat", { 20.4f, 100.0f, 1.0f, 20.0f }, 0, { 1440, 2656 } },
    // Up to +12 dB the input heats nothing: no ramp of its heat ends a pass.
    { "InputBelowItsHeat", { 20.4f, 100.0f, 1.0f, 12.0f }, 0, { 4096 } },
    { "AllFourAfter1000Samples", { 0.0f, 0.0f, 0.2f, 24.0f }, 1000, { 440, 480, 3176 } },
};

class ChainControlsJump : public testing::TestWithParam<Jump>
{
};

/** A host pass in which the ramps end runs in passes that end where they end, and each
    control's value at every sample is the one the ramp cut into single samples gives, to
    the bit. (Drawn straight between a pass's ends, they differed from it by rounding.) */
TEST_P (ChainControlsJump, EndsPassesWhereRampsEndAndFollowsThemSampleForSample)
{
    const auto& c = GetParam();
    auto passes = preparedAt (still), singles = preparedAt (still);
    for (auto* controls : { &passes, &singles })
        controls->setTargets (c.to.headroomDb, c.to.texturePercent, c.to.mixFraction, c.to.inputDb);

    Values inPasses, inSingles;
    if (c.played > 0)
    {
        ASSERT_EQ (passes.passWithin (c.played), c.played);
        inPasses.add (passes.advance (c.played), c.played);
    }
    std::vector<int> cuts;
    for (int start = 0; start < hostPass;)
    {
        const int length = passes.passWithin (hostPass - start);
        cuts.push_back (length);
        inPasses.add (passes.advance (length), length);
        start += length;
    }
    EXPECT_EQ (cuts, c.passes);

    for (int i = 0; i < c.played + hostPass; ++i)
        inSingles.add (singles.advance (1), 1);

    const auto expectAlong = [] (const char* name, const std::vector<float>& values, const std::vector<float>& reference)
    {
        ASSERT_EQ (values.size(), reference.size());
        for (size_t i = 0; i < values.size(); ++i)
            ASSERT_EQ (values[i], reference[i]) << name << " at " << i;
    };
    expectAlong ("headroom used", inPasses.headroomUsed, inSingles.headroomUsed);
    expectAlong ("texture", inPasses.texture, inSingles.texture);
    expectAlong ("mix", inPasses.mix, inSingles.mix);
    expectAlong ("input heat", inPasses.inputHeat, inSingles.inputHeat);
}

INSTANTIATE_TEST_SUITE_P (Jumps, ChainControlsJump, testing::ValuesIn (jumps),
                          [] (const auto& info) { return std::string (info.param.what); });

/** The ramps take their times in equal steps: headroom from 20.4 dB to 0 (used 0.15 to 1)
    half way at sample 960 (10.2 dB: used 0.575) and there at 1920; mix from 1 to 0.2
    half way at 720 (0.6) and there at 1440; input's heat likewise, in one host pass. */
TEST (ChainControls, RampsTakeTheirTimes)
{
    auto controls = preparedAt (still);
    controls.setTargets (0.0f, 100.0f, 0.2f, 24.0f);
    Values values;
    for (int start = 0; start < hostPass;)
    {
        const int length = controls.passWithin (hostPass - start);
        values.add (controls.advance (length), length);
        start += length;
    }

    EXPECT_NEAR (values.headroomUsed[959], 0.575f, 1.0e-6f);
    EXPECT_LT (values.headroomUsed[1918], 1.0f);
    EXPECT_EQ (values.headroomUsed[1919], 1.0f);
    EXPECT_NEAR (values.mix[719], 0.6f, 1.0e-6f);
    EXPECT_GT (values.mix[1438], 0.2f);
    EXPECT_EQ (values.mix[1439], 0.2f);
    EXPECT_EQ (values.texture.back(), 100.0f);
    // Input's heat from 0 to 0.2 (+24 dB) in 1440 equal steps.
    EXPECT_NEAR (values.inputHeat[719], 0.1f, 1.0e-6f);
    EXPECT_EQ (values.inputHeat[1439], 0.2f);
}
} // namespace
