#include "plugins/DadereRur/engine/dsp/oversampling/Fir256.h"
#include "plugins/DadereRur/engine/dsp/model/ModelPath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using zarvek::PieceRamp;
using zarvek::pre::CharacterId;
using zarvek::pre::CharacterPush;
using zarvek::pre::ModelPath;
using zarvek::pre::characterOf;

constexpr double rate = 48000.0;

double toDb (float gain) { return 20.0 * std::log10 (gain); }

struct DriveCase
{
    CharacterId character;
    float headroomUsed, texture;
    double expectedDb;
};

TEST (ModelPath, DrivesTheModelByHeadroomTextureAndCharacter)
{
    const DriveCase cases[] = {
        { CharacterId::graphiteRack, 0.0f, 100.0f, -14.1 },  // 24 dB headroom: (0 - 0.15) x 14 - 12
        { CharacterId::graphiteRack, 0.15f, 100.0f, -12.0 }, // default headroom
        { CharacterId::discrete12, 0.15f, 100.0f, -12.0 },
        { CharacterId::classA73, 0.15f, 100.0f, -18.0 },
        { CharacterId::classA73, 1.0f, 100.0f, -10.35 },     // 0.85 x 9 - 18
        { CharacterId::vintage25, 1.0f, 100.0f, -1.8 },      // 0.85 x 12 - 12
        { CharacterId::discrete12, 0.15f, 150.0f, -10.75 },
        { CharacterId::discrete12, 0.15f, 0.0f, -14.5 },
    };
    for (const auto& c : cases)
    {
        ModelPath path;
        path.setModelReady (true);
        path.prepare ({ rate, 64, 2 });
        juce::AudioBuffer<float> signal (2, 64);
        signal.clear();
        signal.setSample (0, 0, 0.1f);
        path.decide (true, false, signal, 2);
        EXPECT_NEAR (toDb (path.driveInput (c.character, PieceRamp::steady (c.headroomUsed), PieceRamp::steady (c.texture))), c.expectedDb, 1.0e-4)
            << characterOf (c.character).label;
    }
}

/** While headroom and texture move, each sample is driven by its own point of
    their courses and brought back down by the same gain: "GR" from 24 dB of
    headroom to the default (-14.1 to -12 dB) over four samples of 1.0 drives
    them by -13.575, -13.05, -12.525 and -12 dB; unity gain, a plain model,
    gives the signal back. */
TEST (ModelPath, DrivesEachSampleAlongTheCoursesAndBringsItBackDown)
{
    ModelPath path;
    path.setModelReady (true);
    path.prepare ({ rate, 4, 1 });
    juce::AudioBuffer<float> signal (1, 4);
    for (int i = 0; i < 4; ++i)
        signal.setSample (0, i, 1.0f);
    path.decide (true, false, signal, 1);
    const CharacterPush push { { 0.0f, 0.15f }, PieceRamp::steady (0.0f) };
    EXPECT_NEAR (toDb (path.driveInput (CharacterId::graphiteRack, push.headroomUsed, PieceRamp::steady (100.0f))), -12.0, 1.0e-4);
    const double expectedDb[] = { -13.575, -13.05, -12.525, -12.0 };
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (toDb (path.getModelBuffer().getSample (0, i)), expectedDb[i], 1.0e-4) << i;
}

struct BlendCase
{
    CharacterId character;
    float headroomUsed, inputHeat;
    float model, side;
};

/** The model and side weights of the blend. At 0 dB headroom the heat m is 1;
    at the default headroom with input heat 0.1 it is S(0.5) = 0.5. The scale
    1 - 0.68 m ("P1", "GR", "TR", "4K") or 1 - 0.52 m ("RED") shrinks the weights
    it carries; "73" rises with the headroom by 0.2 S((h - 0.15) / 0.85). */
TEST (ModelPath, BlendWeightsFollowTheCharacterAndTheHeat)
{
    const BlendCase cases[] = {
        { CharacterId::discrete12, 1.0f, 0.0f, 0.2f, 0.2f },     { CharacterId::discrete12, 0.15f, 0.1f, 0.2f, 0.2f },
        { CharacterId::transformer, 1.0f, 0.0f, 0.32f, 0.55f },  { CharacterId::transformer, 0.15f, 0.1f, 0.66f, 0.55f },
        { CharacterId::graphiteRack, 1.0f, 0.0f, 0.32f, 0.32f }, { CharacterId::graphiteRack, 0.15f, 0.1f, 0.66f, 0.66f },
        { CharacterId::pureOne, 1.0f, 0.0f, 0.32f, 0.0f },       { CharacterId::pureOne, 0.15f, 0.1f, 0.66f, 0.0f },
        { CharacterId::classA73, 1.0f, 0.0f, 0.45f, 0.0f },      { CharacterId::classA73, 0.15f, 0.1f, 0.25f, 0.0f },
        { CharacterId::vintage25, 1.0f, 0.0f, 0.2f, 0.0f },      { CharacterId::vintage25, 0.15f, 0.1f, 0.2f, 0.0f },
        { CharacterId::redChannel, 1.0f, 0.0f, 0.336f, 0.0f },   { CharacterId::redChannel, 0.15f, 0.1f, 0.518f, 0.0f },
        { CharacterId::console4K, 1.0f, 0.0f, 0.32f, 0.22f },    { CharacterId::console4K, 0.15f, 0.1f, 0.66f, 0.22f },
    };
    for (const auto& c : cases)
    {
        const auto weights = zarvek::pre::modelBlendWeights (characterOf (c.character).model, c.headroomUsed, c.inputHeat);
        EXPECT_NEAR (weights.model, c.model, 1.0e-6f) << characterOf (c.character).label << " at " << c.headroomUsed;
        EXPECT_NEAR (weights.side, c.side, 1.0e-6f) << characterOf (c.character).label << " at " << c.headroomUsed;
    }
}

TEST (ModelPath, SoftLimitsAboveFullScale)
{
    ModelPath path;
    path.setModelReady (true);
    path.prepare ({ rate, 4, 1 });
    juce::AudioBuffer<float> signal (1, 4);
    const float loud[] = { 0.5f, 40.0f, -40.0f, 20.0f };
    for (int i = 0; i < 4; ++i)
        signal.setSample (0, i, loud[i]);
    path.decide (true, false, signal, 1);
    const float gain = path.driveInput (CharacterId::discrete12, PieceRamp::steady (0.15f), PieceRamp::steady (100.0f)); // -12 dB: 0.251
    const auto& driven = path.getModelBuffer();
    EXPECT_FLOAT_EQ (driven.getSample (0, 0), 0.5f * gain);
    EXPECT_NEAR (driven.getSample (0, 1), 1.0f + 0.35f * std::tanh ((40.0f * gain - 1.0f) / 0.35f), 1.0e-6f);
    EXPECT_NEAR (driven.getSample (0, 2), -driven.getSample (0, 1), 1.0e-6f);
    EXPECT_LE (driven.getSample (0, 3), 1.35f);
}

TEST (ModelPath, AfterTheModelStopsItFadesThenIsFedSilenceThenRests)
{
    constexpr int block = 480; // 10 ms
    ModelPath path;
    path.setModelReady (true);
    path.prepare ({ rate, block, 2 });
    zarvek::pre::Fir256 fir;
    fir.design (2, block, 3);
    juce::AudioBuffer<float> signal (2, block), side (2, block);
    signal.clear();
    side.clear();

    int fading = 0, flushing = 0, resting = 0;
    for (int pass = 0; pass < 100; ++pass)
    {
        const auto decision = path.decide (false, false, signal, 2);
        if (! decision.needed)
        {
            ++resting;
            path.modelDidNotRun (block);
            continue;
        }

        if (decision.zeroFill)
        {
            ++flushing;
            EXPECT_TRUE (path.getModelBuffer().hasBeenCleared());
        }
        else
        {
            ++fading;
        }
        const CharacterPush push { PieceRamp::steady (0.15f), PieceRamp::steady (0.0f) };
        path.driveInput (CharacterId::discrete12, push.headroomUsed, PieceRamp::steady (100.0f));
        path.blend (signal, side, false, CharacterId::discrete12, push, fir); // as if the model ran
    }
    EXPECT_EQ (fading, 12);   // 120 ms of fading weight
    EXPECT_EQ (flushing, 35); // then 350 ms of silence
    EXPECT_EQ (resting, 53);
}

/** An offline render starts with the model its quality asks for; a later
    change fades over 120 ms as in realtime, so a model that starts from rest
    does not click in. */
TEST (ModelPath, OfflineRenderStartsAtTheWeightThenFadesLikeRealtime)
{
    ModelPath path;
    path.setModelReady (false);
    path.prepare ({ rate, 64, 2 });
    juce::AudioBuffer<float> signal (2, 64);
    signal.clear();
    path.decide (true, true, signal, 2);
    EXPECT_EQ (path.getWeight(), 1.0f);

    path.decide (false, true, signal, 2);
    path.modelDidNotRun (64);
    EXPECT_NEAR (path.getWeight(), 1.0f - 64.0f / 5760.0f, 1.0e-6f); // 120 ms is 5760 samples

    path.reset();
    EXPECT_EQ (path.getWeight(), 0.0f);
    path.decide (true, true, signal, 2);
    EXPECT_EQ (path.getWeight(), 1.0f);
}
} // namespace
