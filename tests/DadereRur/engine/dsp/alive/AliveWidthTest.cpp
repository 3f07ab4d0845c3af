#include "plugins/DadereRur/engine/dsp/alive/AliveWidth.h"
#include "support/audio/Signals.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using zarvek::pre::AliveWidth;
using zarvek::pre::CharacterId;
using zarvek::test::rms;

constexpr double rate = 48000.0;
constexpr int pass = 480;

/** Runs a stereo sine for `seconds` and returns the last pass. */
juce::AudioBuffer<float> run (AliveWidth& width, float toneAlive, bool aliveOn, CharacterId character, double frequency, double seconds = 1.0)
{
    juce::AudioBuffer<float> buffer (2, pass);
    for (long long start = 0; start < static_cast<long long> (seconds * rate); start += pass)
    {
        zarvek::test::fillSine (buffer, frequency, rate, 0.5f, start);
        width.configure (toneAlive, aliveOn, character);
        width.process (buffer.getWritePointer (0), buffer.getWritePointer (1), pass);
    }
    return buffer;
}

double sideGain (const juce::AudioBuffer<float>& buffer, int channel)
{
    return rms (buffer.getReadPointer (channel), pass) / (0.5 / std::sqrt (2.0));
}

struct NeutralCase
{
    float toneAlive;
    bool aliveOn;
};

/** Without a console factor above 1 the stage leaves the signal bit for bit alone. */
TEST (AliveWidth, NeutralAmountsLeaveTheSignalAlone)
{
    const NeutralCase cases[] = {
        { 1.0f, true },
        { 0.0f, true },
        { 4.0f, false },
        { std::numeric_limits<float>::quiet_NaN(), true },
        { std::numeric_limits<float>::infinity(), true },
    };
    for (const auto& c : cases)
    {
        AliveWidth width;
        width.prepare ({ rate });
        run (width, c.toneAlive, c.aliveOn, CharacterId::discrete12, 5000.0, 0.1);

        juce::AudioBuffer<float> buffer (2, pass);
        zarvek::test::fillSine (buffer, 5000.0, rate, 0.5f);
        const juce::AudioBuffer<float> before (buffer);
        width.process (buffer.getWritePointer (0), buffer.getWritePointer (1), pass);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < pass; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), before.getSample (ch, i));
        EXPECT_FALSE (width.isActive()) << c.toneAlive;
        EXPECT_EQ (width.current, 1.0) << c.toneAlive;
    }
}

struct WidthCase
{
    CharacterId character;
    double leftGain, rightGain;
};

/** At a factor of 4 the band above 700 Hz moves by 7.5 % per side, in
    opposite directions; which side rises is the character's: left for the
    kernels numbered even ("12", "P1", "GR", "RED"), right for the odd ones. */
TEST (AliveWidth, FactorFourWidensTheUpperBand)
{
    const WidthCase cases[] = {
        { CharacterId::discrete12, 1.075, 0.925 }, { CharacterId::pureOne, 1.075, 0.925 },
        { CharacterId::transformer, 0.925, 1.075 }, { CharacterId::classA73, 0.925, 1.075 },
    };
    for (const auto& c : cases)
    {
        AliveWidth width;
        width.prepare ({ rate });
        const auto high = run (width, 4.0f, true, c.character, 12000.0);
        EXPECT_TRUE (width.isActive());
        // Two one-pole high-passes: near their ideal 7.5 % well above the corner.
        EXPECT_NEAR (sideGain (high, 0), c.leftGain, 0.01) << zarvek::pre::characterOf (c.character).label;
        EXPECT_NEAR (sideGain (high, 1), c.rightGain, 0.01) << zarvek::pre::characterOf (c.character).label;
        EXPECT_NEAR (sideGain (high, 0) - 1.0, 1.0 - sideGain (high, 1), 1.0e-3) << zarvek::pre::characterOf (c.character).label;

        const auto low = run (width, 4.0f, true, c.character, 100.0);
        EXPECT_NEAR (sideGain (low, 0), 1.0, 0.003) << zarvek::pre::characterOf (c.character).label;
        EXPECT_NEAR (sideGain (low, 1), 1.0, 0.003) << zarvek::pre::characterOf (c.character).label;
    }
}

TEST (AliveWidth, SettlesBackAndGoesIdle)
{
    AliveWidth width;
    width.prepare ({ rate });
    run (width, 3.0f, true, CharacterId::discrete12, 5000.0, 0.2);
    EXPECT_TRUE (width.isActive());

    run (width, 3.0f, false, CharacterId::discrete12, 5000.0, 0.2); // 2.0 back to 1 takes 100 ms
    EXPECT_EQ (width.current, 1.0);
    EXPECT_FALSE (width.isActive());
}
} // namespace
