/*
 * Tests the low cut as a fixed filter and while its settings move. Most tests take a filter from
 * preparedFilter(), feed it sines or an impulse and look at level, exact samples or curvature. Two
 * kinds of change are told apart: switching on, off or to another slope crossfades between two
 * responses, while a new cutoff glides in small steps. Both need a filter that has already
 * processed audio, so those tests run some samples before calling setParameters() again. SineRun
 * keeps the tone's phase across blocks, so that a bend in the output comes from the filter and not
 * from the input.
 */
#include "plugins/DadereRur/engine/dsp/filters/LowCutFilter.h"
#include "support/audio/Signals.h"

#include <gtest/gtest.h>

#include <complex>

namespace
{
using zarvek::pre::LowCutFilter;
using zarvek::test::fillSine;
using zarvek::test::sineResponseDb;

constexpr double rate = 48000.0;

// The parameters are set before prepare(), so the filter starts out with them and neither glides
// nor fades. The 512 is the announced block size; several tests pass longer blocks.
LowCutFilter preparedFilter (bool enabled, float frequency, int slope, double sampleRate = rate, int channels = 1)
{
    LowCutFilter filter;
    filter.setParameters (enabled, frequency, slope);
    filter.prepare ({ sampleRate, 512, channels });
    return filter;
}

double responseDb (int slope, float cutoff, double frequency)
{
    // A new filter for each measurement keeps the tail of one frequency out of the next.
    auto filter = preparedFilter (true, cutoff, slope);
    return sineResponseDb ([&] (auto& block) { filter.process (block); }, frequency, rate, 4.0);
}

/** The analog prototype of the 6 dB/oct slope's bump (+1.5 dB, Q 0.85, at
    1.45 x cutoff), evaluated at the cutoff. */
double sixDbBumpAtCutoffDb()
{
    // The gain at the centre is a squared, hence 40 and not 20 in the exponent: a = 1.0902 and a^2
    // = 1.1885, which is 1.5 dB.
    const double a = std::pow (10.0, 1.5 / 40.0);
    // Frequency is counted in units of the bump's centre, so the cutoff lies at 1 / 1.45 = 0.69.
    // The bump still adds about 1.06 dB there, which puts the 6 dB slope at -3.01 + 1.06 = -1.95
    // dB.
    const std::complex<double> s (0.0, 1.0 / 1.45);
    const auto h = (s * s + s * (a / 0.85) + 1.0) / (s * s + s / (a * 0.85) + 1.0);
    return 20.0 * std::log10 (std::abs (h));
}

struct SlopeCase
{
    int slope;
    double atCutoffDb;
    double dbPerOctave;
};

TEST (LowCutFilter, SlopesHaveTheirResponseAtAndBelowTheCutoff)
{
    const double halfPower = 20.0 * std::log10 (std::sqrt (0.5));
    const SlopeCase cases[] = {
        { LowCutFilter::sixDbPerOctave, halfPower + sixDbBumpAtCutoffDb(), 6.0 },
        { LowCutFilter::twelveDbPerOctave, 20.0 * std::log10 (1.05), 12.0 }, // a second-order high-pass peaks to Q at its corner
        { LowCutFilter::besselTwelveDbPerOctave, halfPower, 12.0 },
    };

    for (const auto& c : cases)
        for (const float cutoff : { 100.0f, 400.0f })
        {
            SCOPED_TRACE (testing::Message() << "slope " << c.slope << " at " << cutoff << " Hz");
            EXPECT_NEAR (responseDb (c.slope, cutoff, cutoff), c.atCutoffDb, 0.1);
            // The slope is read three to four octaves below the cutoff, where the corner and the
            // bump no longer bend it: for 100 Hz between 12.5 and 6.25 Hz.
            const double octave = responseDb (c.slope, cutoff, cutoff / 8.0) - responseDb (c.slope, cutoff, cutoff / 16.0);
            EXPECT_NEAR (octave, c.dbPerOctave, 0.3);
            // Four octaves above the cutoff each slope must be back at unity, the bump included.
            EXPECT_NEAR (responseDb (c.slope, cutoff, cutoff * 16.0), 0.0, 0.1);
        }
}

TEST (LowCutFilter, OffLeavesTheBufferUntouched)
{
    auto filter = preparedFilter (false, 100.0f, 1, rate, 2);
    juce::AudioBuffer<float> buffer (2, 512);
    fillSine (buffer, 50.0, rate, 0.7f);
    // A sample this small would be lost if the switched-off path still ran a filter or snapped
    // tiny values to zero.
    buffer.setSample (1, 10, 1.0e-30f);
    const juce::AudioBuffer<float> before (buffer);

    for (int block = 0; block < 4; ++block)
        filter.process (buffer);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (buffer.getSample (c, i), before.getSample (c, i));
}

/** Runs a 60 Hz sine through the filter, block after block, and keeps the output. */
struct SineRun
{
    explicit SineRun (LowCutFilter& f) : filter (f) {}

    // Each block begins where the last one ended, so cutting the run into blocks of different
    // lengths leaves the input unchanged.
    juce::AudioBuffer<float> block (int length = 256)
    {
        juce::AudioBuffer<float> buffer (1, length);
        fillSine (buffer, 60.0, rate, 0.5f, position);
        position += length;
        filter.process (buffer);
        return buffer;
    }

    // Held by reference: the test changes the filter's parameters between blocks, and the filter
    // must outlive the run.
    LowCutFilter& filter;
    // Can be set from outside, so that a second run joins the tone at the same phase as another.
    long long position = 0;
};

TEST (LowCutFilter, FirstConfigurationStartsWithoutSmoothing)
{
    auto filter = preparedFilter (true, 100.0f, 1);
    auto fresh = preparedFilter (true, 100.0f, 1);
    SineRun run (filter), reference (fresh);

    const auto out = run.block();
    const auto expected = reference.block();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (out.getSample (0, i), expected.getSample (0, i));
}

struct SwitchCase
{
    bool enabledBefore, enabledAfter;
    int slopeBefore, slopeAfter;
};

/** Switching on, off or to another slope crossfades from the old response to
    the new one over 18 ms (864 samples): the first samples after the switch are
    the old response's, the output bends no more sharply than a tone does (a
    step or a kink would), and 40 ms on it is the new response alone. */
TEST (LowCutFilter, SwitchingCrossfadesFromTheOldResponseToTheNew)
{
    const SwitchCase cases[] = {
        { false, true, 1, 1 },
        { true, false, 1, 1 },
        { true, true, 0, 2 },
        { true, true, 2, 1 },
    };
    // The largest second difference of the 60 Hz tone of amplitude 0.5 itself.
    const double toneCurvature = 0.5 * std::pow (juce::MathConstants<double>::twoPi * 60.0 / rate, 2.0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.enabledBefore << c.enabledAfter << c.slopeBefore << c.slopeAfter);
        auto filter = preparedFilter (c.enabledBefore, 100.0f, c.slopeBefore);
        // The twin never switches. It has to process the same 1000 samples first, or its state and
        // phase would not show what the old response would have gone on to give.
        auto unswitched = preparedFilter (c.enabledBefore, 100.0f, c.slopeBefore);
        SineRun run (filter), old (unswitched);
        const auto before = run.block (1000);
        old.block (1000);

        // The new response alone: a filter configured at this point from rest.
        auto target = preparedFilter (c.enabledAfter, 100.0f, c.slopeAfter);
        SineRun reference (target);
        reference.position = run.position;

        filter.setParameters (c.enabledAfter, 100.0f, c.slopeAfter);
        // 2000 samples hold the 864 of the fade and 1136 more, in which the difference between
        // this filter's history and the reference's start from rest dies away.
        const auto out = run.block (2000);
        const auto oldOut = old.block (2000);
        const auto expected = reference.block (2000);

        EXPECT_TRUE (filter.isActive() == c.enabledAfter);
        EXPECT_NEAR (out.getSample (0, 0), oldOut.getSample (0, 0), 1.0e-5f);
        double largestBend = 0.0;
        // Starting from the last two samples before the switch lets the first differences span the
        // seam itself.
        float y2 = before.getSample (0, 998), y1 = before.getSample (0, 999);
        for (int i = 0; i < 2000; ++i)
        {
            const float y = out.getSample (0, i);
            largestBend = std::max (largestBend, static_cast<double> (std::abs (y - 2.0f * y1 + y2)));
            y2 = y1;
            y1 = y;
        }
        // The tone's own second difference is at most 0.5 x (2 pi x 60 / 48000)^2 = 3.1e-5, so the
        // limit is about 6.2e-5. A step shows up here at its full height, and one of 1.0e-4 would
        // already fail.
        EXPECT_LT (largestBend, 2.0 * toneCurvature);
        EXPECT_NEAR (out.getSample (0, 1999), expected.getSample (0, 1999), 1.0e-4f);
        EXPECT_FALSE (filter.isFading());
    }
}

/** A slope chosen while the low cut is off changes nothing heard: the buffer
    stays bit for bit as it was. */
TEST (LowCutFilter, ASlopeChosenWhileOffLeavesTheBufferUntouched)
{
    auto filter = preparedFilter (false, 100.0f, 1);
    SineRun run (filter);
    run.block (1000);
    filter.setParameters (false, 100.0f, 0);

    juce::AudioBuffer<float> buffer (1, 512);
    fillSine (buffer, 60.0, rate, 0.5f, run.position);
    const juce::AudioBuffer<float> input (buffer);
    filter.process (buffer);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i));
    // Off before and off after sound the same, so the new slope must not start a fade, which would
    // send the signal through a filter.
    EXPECT_FALSE (filter.isFading());
}

TEST (LowCutFilter, CutoffGlidesInStepsAndSnapsAfterAboutAQuarterSecond)
{
    auto filter = preparedFilter (true, 30.0f, 1);
    SineRun run (filter);
    // One sample puts the first setting into effect, so that the next one counts as a change. From
    // there blocks of one sample make i the number of samples since the change.
    run.block (1);
    filter.setParameters (true, 400.0f, 1);

    int changes = 0, lastChange = -1;
    float previous = filter.getCurrentFrequency();
    for (int i = 1; i <= static_cast<int> (rate * 0.5); ++i)
    {
        run.block (1);
        const float now = filter.getCurrentFrequency();
        if (now != previous)
        {
            ++changes;
            EXPECT_EQ (i % 16, 0) << i; // recomputed every 16 samples
            // The glide rises steadily and never overshoots or turns back.
            EXPECT_GT (now, previous);
            lastChange = i;
        }
        previous = now;
    }

    EXPECT_NEAR (filter.getCurrentFrequency(), 400.0f, 1.0e-4f);
    // Between 0.26 and 0.28 s, about 12960 samples. The last step lands on the target, after which
    // the frequency stays put.
    EXPECT_NEAR (lastChange / rate, 0.27, 0.01);
    // No step is left out on the way: at 12960 samples this means 810 changes.
    EXPECT_EQ (changes, lastChange / 16);
}

/** While the cutoff glides, a tone above it passes without a click: the
    output's second difference never exceeds what the tone itself has. */
TEST (LowCutFilter, GlidingCutoffDoesNotClick)
{
    for (const int slope : { 0, 1, 2 })
    {
        auto filter = preparedFilter (true, 20.0f, slope);
        juce::AudioBuffer<float> buffer (1, 512);
        long long position = 0;
        const double tone = 2000.0;
        const double toneCurvature = 0.5 * std::pow (juce::MathConstants<double>::twoPi * tone / rate, 2.0);
        double largest = 0.0;
        float y1 = 0.0f, y2 = 0.0f;

        for (int block = 0; block < 100; ++block)
        {
            if (block == 20)
                filter.setParameters (true, 400.0f, slope);
            // The way back begins 20 blocks (213 ms) after the way up, less than the 0.27 s a
            // similar glide takes in the test above, so it also covers a target that changes
            // early.
            if (block == 40)
                filter.setParameters (true, 20.0f, slope);
            fillSine (buffer, tone, rate, 0.5f, position);
            position += 512;
            filter.process (buffer);
            for (int i = 0; i < 512; ++i)
            {
                const float y = buffer.getSample (0, i);
                // The first 10 blocks are left out, as the tone starting into a filter at rest has
                // a transient of its own.
                if (block >= 10)
                    largest = std::max (largest, static_cast<double> (std::abs (y - 2.0f * y1 + y2)));
                // The history is kept up in the skipped blocks too, so the first difference that
                // counts has true neighbours.
                y2 = y1;
                y1 = y;
            }
        }
        EXPECT_LT (largest, toneCurvature * 1.1) << slope;
    }
}

/** Every slope at both ends of the cutoff range stays stable at every supported rate. */
TEST (LowCutFilter, StableAtEverySupportedRate)
{
    for (const double sampleRate : { 8000.0, 11025.0, 22050.0, 44100.0, 192000.0, 768000.0 })
        for (const int slope : { 0, 1, 2 })
            for (const float cutoff : { 20.0f, 400.0f })
            {
                SCOPED_TRACE (testing::Message() << sampleRate << " Hz, slope " << slope << ", cutoff " << cutoff);
                auto filter = preparedFilter (true, cutoff, slope, sampleRate);
                // One second at any rate, passed as a single block.
                juce::AudioBuffer<float> buffer (1, static_cast<int> (sampleRate));
                buffer.clear();
                buffer.setSample (0, 0, 1.0f);
                filter.process (buffer);

                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
                // One second is 20 periods even of the lowest cutoff, so the impulse must have
                // fallen below -100 dB; a pole on or outside the unit circle would leave it
                // ringing or growing.
                EXPECT_LT (std::abs (buffer.getSample (0, buffer.getNumSamples() - 1)), 1.0e-5f);
            }
}

TEST (LowCutFilter, RecoversFromANonFiniteSample)
{
    auto filter = preparedFilter (true, 100.0f, 1);
    SineRun run (filter);
    // Ordinary audio first, so that the bad sample meets a filter with state to lose.
    run.block();

    juce::AudioBuffer<float> poisoned (1, 64);
    fillSine (poisoned, 60.0, rate, 0.5f);
    poisoned.setSample (0, 5, std::numeric_limits<float>::infinity());
    filter.process (poisoned);
    EXPECT_EQ (poisoned.getSample (0, 5), 0.0f);

    const auto later = run.block (4800);
    for (int i = 0; i < 4800; ++i)
        ASSERT_TRUE (std::isfinite (later.getSample (0, i)));
    // Finite samples alone would also come from a filter stuck at zero. The level over the last
    // 2400 samples, three whole periods of the tone, shows that it passes signal again.
    EXPECT_GT (zarvek::test::rms (later.getReadPointer (0, 2400), 2400), 0.01);
}
} // namespace
