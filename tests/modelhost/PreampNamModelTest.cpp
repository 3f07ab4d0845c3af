/*
 * Checks how the host prepares gain models of known output, runs them over stereo blocks, and
 * reports failures. Tests share one set of model files and go through the same order: prepare,
 * optionally centre the idle output, then process blocks no longer than the prepared size. Since
 * the models are plain gains with an optional offset, expected samples can be worked out by hand.
 * Where the host and native rates differ, the output is also late by the reported latency. A
 * failed preparation or centring leaves the host released, while a refused block leaves it
 * prepared.
 */
#include "modelhost/PreampNamModel.h"
#include "tools/allocation/AllocationCounter.h"
#include "support/nam/GainModelFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
using zarvek::test::gainContainerFile;

constexpr double normalRate = 48000.0;
constexpr double highRate = 96000.0;
// The host puts this name at the front of some of its error texts, so the expected messages below
// depend on it.
const juce::String name ("Discrete 12");

/** Model files kept alive for the whole test program: the host remembers their addresses. */
struct Files
{
    // Full width: output = 0.5 x input for non-negative input; small width: 0.25 x input.
    std::string gain48 = gainContainerFile (48000, 0.25f, 0.5f);
    std::string gain96 = gainContainerFile (96000, 0.25f, 1.0f);
    // Equal gains make the width irrelevant here: output = 0.5 x input + 0.25, so silence comes
    // out as 0.25.
    std::string offset48 = gainContainerFile (48000, 0.5f, 0.5f, 0.25f);
    std::string withoutRate = gainContainerFile (std::nullopt, 0.5f, 0.5f);
    // The offset of 3.0e38 is already close to the largest float, about 3.4e38. Preparation
    // accepts the file; the non-finite output only comes to light when centring runs the model.
    std::string overflowing48 = gainContainerFile (48000, 1.0f, 1.0f, 3.0e38f, 10.0f);
    std::string random48 = zarvek::test::preampContainerFile (48000, 11).dump();
    std::string unsupportedVersion = []
    {
        // Starts from a valid file and changes only the version, so that nothing else in it can
        // cause the refusal.
        auto file = nlohmann::json::parse (gainContainerFile (48000, 1.0f, 1.0f));
        file["version"] = "0.8.0";
        return file.dump();
    }();
};

const Files& files()
{
    // Built on first use and kept until the program ends, so a file has the same address in each
    // test. Returning a copy would give the host bytes that soon die.
    static const Files instance;
    return instance;
}

// Defaults give the simplest case: equal rates, hence no resampling or latency, and the full-width
// model. One file prepared this way serves both channels of processStereo.
bool prepare (zarvek::PreampNamModel& host, const std::string& file, double hostRate = normalRate, int block = 512,
              double nativeRate = normalRate, double width = 1.0)
{
    return host.prepareMono (hostRate, block, file.data(), file.size(), name, nativeRate, width);
}

juce::AudioBuffer<float> constantBlock (int channels, int samples, float value)
{
    // A new AudioBuffer holds undefined samples, so the fill below is what makes its content
    // known.
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, samples);
    return buffer;
}

struct LatencyCase
{
    double hostRate, nativeRate;
    int latency;
    bool resampling;
};

TEST (PreampNamModel, LatencyFollowsTheHostAndNativeRates)
{
    // Latency is counted in host samples, so for one native rate it grows with the host rate: from
    // 48 kHz native, 105 at 96 kHz and 209 at 192 kHz are both about 1.09 ms. Rates within half a
    // hertz of the native one, such as 48000.4, count as equal and need no resampling.
    const LatencyCase cases[] = {
        { 48000, normalRate, 0, false },
        { 48000.4, normalRate, 0, false },
        { 47999.6, normalRate, 0, false },
        { 96000, highRate, 0, false },
        { 44100, normalRate, 80, true },
        { 48000, highRate, 53, true },
        { 96000, normalRate, 105, true },
        { 192000, normalRate, 209, true },
        { 768000, highRate, 417, true },
        { 768000, normalRate, 833, true },
    };

    // One host goes through all the cases, so each preparation must also replace the latency and
    // resampling state of the one before.
    zarvek::PreampNamModel host;
    for (const auto& c : cases)
    {
        // The file's own rate has to match the native rate passed in, or preparation fails before
        // any latency is set.
        const auto& file = c.nativeRate == highRate ? files().gain96 : files().gain48;
        ASSERT_TRUE (prepare (host, file, c.hostRate, 512, c.nativeRate)) << host.getLastError();
        EXPECT_EQ (host.getLatencySamples(), c.latency) << c.hostRate << " -> " << c.nativeRate;
        EXPECT_EQ (host.isResampling(), c.resampling) << c.hostRate << " -> " << c.nativeRate;
    }
}

TEST (PreampNamModel, ProcessedSignalIsTheModelOutputDelayedByTheLatency)
{
    zarvek::PreampNamModel host;
    ASSERT_TRUE (prepare (host, files().gain48, 44100));
    const int delay = host.getLatencySamples();

    // A positive tone, where the model is a plain gain of 0.5.
    constexpr int length = 8192, block = 512;
    std::vector<float> input (length), output (length);
    // The input stays between 0.1 and 0.7, as the 0.5 gain is only promised for non-negative
    // input. At 44.1 kHz the tone is about 351 Hz, low enough to pass the resampling unchanged.
    for (int i = 0; i < length; ++i)
        input[static_cast<std::size_t> (i)] = 0.4f + 0.3f * std::sin (0.05f * static_cast<float> (i));

    // Sixteen blocks of 512 cover the 8192 samples exactly. They run through one host without a
    // new preparation, so a break in the state carried between blocks would show in the
    // comparison.
    for (int start = 0; start < length; start += block)
    {
        juce::AudioBuffer<float> buffer (2, block);
        buffer.copyFrom (0, 0, input.data() + start, block);
        buffer.copyFrom (1, 0, input.data() + start, block);
        ASSERT_TRUE (host.processStereo (buffer, 2));
        std::copy (buffer.getReadPointer (1), buffer.getReadPointer (1) + block, output.begin() + start);
    }

    // Output sample i belongs to input sample i - delay. The first 1000 samples after the delay of
    // 80 are skipped, because the response to the sudden start has to settle first.
    for (int i = delay + 1000; i < length; ++i)
        ASSERT_NEAR (output[static_cast<std::size_t> (i)], 0.5f * input[static_cast<std::size_t> (i - delay)], 1.0e-3f) << i;
}

TEST (PreampNamModel, WidthChoosesTheSubmodel)
{
    zarvek::PreampNamModel host;
    // The second pass gives the same host the same bytes with another width, so a reused model
    // must still switch: 0.5 in gives 0.125 at width 0 and 0.25 at width 1.
    for (const auto& [width, gain] : { std::pair { 0.0, 0.25f }, std::pair { 1.0, 0.5f } })
    {
        ASSERT_TRUE (prepare (host, files().gain48, normalRate, 64, normalRate, width));
        auto buffer = constantBlock (2, 64, 0.5f);
        ASSERT_TRUE (host.processStereo (buffer, 2));
        EXPECT_NEAR (buffer.getSample (0, 63), 0.5f * gain, 1.0e-6f) << width;
    }
}

TEST (PreampNamModel, EachChannelRunsItsOwnFile)
{
    zarvek::PreampNamModel host;
    const auto& left = files().gain48;
    const auto& right = files().offset48;
    ASSERT_TRUE (host.prepareStereo (normalRate, 64, left.data(), left.size(), right.data(), right.size(), name, normalRate, 1.0));

    auto buffer = constantBlock (2, 64, 0.5f);
    ASSERT_TRUE (host.processStereo (buffer, 2));
    // Left is 0.5 x 0.5 = 0.25; right adds its offset, 0.25 + 0.25 = 0.5. Swapped or shared files
    // would fail one of the two.
    EXPECT_NEAR (buffer.getSample (0, 10), 0.25f, 1.0e-6f);
    EXPECT_NEAR (buffer.getSample (1, 10), 0.5f, 1.0e-6f);
}

struct ErrorCase
{
    const char* what;
    std::string file;
    double hostRate, nativeRate, width;
    std::string expected;
};

TEST (PreampNamModel, EveryFailureBecomesAMessageAndReleasesTheHost)
{
    // The rates 7999 and 768001 lie one hertz outside the accepted range. 44100.5 lies inside it
    // and is refused later, by the resampler, whose own message is passed on.
    const ErrorCase cases[] = {
        { "host below 8 kHz", files().gain48, 7999, normalRate, 1.0, "Invalid NAM preparation rate or width." },
        { "host above 768 kHz", files().gain48, 768001, normalRate, 1.0, "Invalid NAM preparation rate or width." },
        { "host not finite", files().gain48, std::numeric_limits<double>::quiet_NaN(), normalRate, 1.0, "Invalid NAM preparation rate or width." },
        { "native 44.1 kHz", files().gain48, 48000, 44100, 1.0, "Invalid NAM preparation rate or width." },
        { "half width", files().gain48, 48000, normalRate, 0.5, "Invalid NAM preparation rate or width." },
        { "empty file", "", 48000, normalRate, 1.0, "Discrete 12 embedded A2 model is empty." },
        { "rate of the file", files().gain96, 48000, normalRate, 1.0, "Discrete 12 A2 model rate does not match its prepared rate." },
        { "fractional host rate", files().gain48, 44100.5, normalRate, 1.0, "Invalid SRC sample rate" },
        { "unsupported version", files().unsupportedVersion, 48000, normalRate, 1.0, "Model config is an unsupported version 0.8.0." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        zarvek::PreampNamModel host;
        // Prepared successfully first, so that the checks below prove the failure released a
        // working host and not merely that a new one is empty.
        ASSERT_TRUE (prepare (host, files().gain48));

        EXPECT_FALSE (prepare (host, c.file, c.hostRate, 512, c.nativeRate, c.width));
        EXPECT_EQ (host.getLastError().toStdString(), c.expected);
        EXPECT_FALSE (host.isPrepared());
        EXPECT_EQ (host.getLatencySamples(), 0);

        auto buffer = constantBlock (2, 16, 0.5f);
        EXPECT_FALSE (host.processStereo (buffer, 2));
        EXPECT_EQ (buffer.getSample (0, 0), 0.5f);
        EXPECT_FALSE (host.centreIdleOutput());
    }
}

TEST (PreampNamModel, NullPointerIsAnEmptyModel)
{
    zarvek::PreampNamModel host;
    const auto& file = files().gain48;
    // The right file has a null pointer but a non-zero size, so checking the size alone would not
    // catch it. One missing channel fails the whole stereo preparation.
    EXPECT_FALSE (host.prepareStereo (normalRate, 512, file.data(), file.size(), nullptr, file.size(), name, normalRate, 1.0));
    EXPECT_EQ (host.getLastError(), "Discrete 12 embedded A2 model is empty.");
}

TEST (PreampNamModel, BadJsonReportsTheParserText)
{
    zarvek::PreampNamModel host;
    const std::string broken = "{ \"version\": ";
    EXPECT_FALSE (prepare (host, broken));
    EXPECT_TRUE (host.getLastError().startsWith ("[json.exception.parse_error"));
}

TEST (PreampNamModel, ReusedModelWithoutARateIsRefused)
{
    // Without "sample_rate" the model expects -1, so the second preparation of the same
    // bytes cannot vouch for the native rate.
    zarvek::PreampNamModel host;
    ASSERT_TRUE (prepare (host, files().withoutRate));
    EXPECT_FALSE (prepare (host, files().withoutRate, 44100));
    EXPECT_EQ (host.getLastError(), "Reused NAM model has a different native rate.");
}

TEST (PreampNamModel, SuccessClearsTheLastError)
{
    zarvek::PreampNamModel host;
    ASSERT_FALSE (prepare (host, files().gain48, 7999));
    ASSERT_TRUE (prepare (host, files().gain48));
    EXPECT_TRUE (host.getLastError().isEmpty());
}

TEST (PreampNamModel, CentringRemovesTheIdleOutput)
{
    zarvek::PreampNamModel host;
    ASSERT_TRUE (prepare (host, files().offset48, 44100));

    auto silence = constantBlock (2, 512, 0.0f);
    ASSERT_TRUE (host.processStereo (silence, 2));
    // Shows that the offset really reaches the output before centring; without this, the zeros
    // below would prove nothing. The last sample is read because it lies well past the latency of
    // 80.
    EXPECT_NEAR (silence.getSample (0, 511), 0.25f, 1.0e-5f);

    ASSERT_TRUE (prepare (host, files().offset48, 44100));
    ASSERT_TRUE (host.centreIdleOutput());
    for (int block = 0; block < 4; ++block)
    {
        // Two silent blocks, then two at 0.5. Centring takes away only the constant 0.25, so the
        // signal still gives 0.5 x 0.5 + 0.25 - 0.25 = 0.25.
        auto signal = constantBlock (2, 512, block < 2 ? 0.0f : 0.5f);
        ASSERT_TRUE (host.processStereo (signal, 2));
        EXPECT_NEAR (signal.getSample (1, 511), block < 2 ? 0.0f : 0.25f, 1.0e-5f) << block;
    }
}

TEST (PreampNamModel, NonFiniteIdleOutputFailsTheCentring)
{
    zarvek::PreampNamModel host;
    ASSERT_TRUE (prepare (host, files().overflowing48));
    EXPECT_FALSE (host.centreIdleOutput());
    EXPECT_EQ (host.getLastError(), "NAM zero-input output is not finite.");
    EXPECT_FALSE (host.isPrepared());
}

TEST (PreampNamModel, RefusesBlocksItCannotTakeAndLeavesThemUntouched)
{
    zarvek::PreampNamModel host;
    ASSERT_TRUE (prepare (host, files().gain48, 44100, 256));

    struct Refusal
    {
        int channels, samples, numChannels;
    };
    // In order: one sample over the prepared 256, no samples, zero and negative channel counts,
    // and a buffer without channels.
    for (const auto& r : { Refusal { 2, 257, 2 }, Refusal { 2, 0, 2 }, Refusal { 2, 16, 0 }, Refusal { 2, 16, -1 }, Refusal { 0, 16, 2 } })
    {
        auto buffer = constantBlock (r.channels, r.samples, 0.5f);
        EXPECT_FALSE (host.processStereo (buffer, r.numChannels)) << r.samples << " / " << r.numChannels;
        for (int c = 0; c < r.channels; ++c)
            for (int i = 0; i < r.samples; ++i)
                ASSERT_EQ (buffer.getSample (c, i), 0.5f);
    }
    EXPECT_TRUE (host.isPrepared());
}

TEST (PreampNamModel, OneChannelLeavesTheOtherAlone)
{
    zarvek::PreampNamModel host;
    ASSERT_TRUE (prepare (host, files().random48));

    auto buffer = constantBlock (2, 512, 0.3f);
    ASSERT_TRUE (host.processStereo (buffer, 1));
    EXPECT_NE (buffer.getSample (0, 511), 0.3f);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (buffer.getSample (1, i), 0.3f);

    // Asking for two channels of a one-channel buffer is accepted, unlike a buffer with none.
    auto mono = constantBlock (1, 512, 0.3f);
    EXPECT_TRUE (host.processStereo (mono, 2));
}

TEST (PreampNamModel, ProcessingDoesNotAllocate)
{
    // 44.1 kHz goes through the resampling and 48 kHz runs the model directly, so both paths are
    // counted.
    for (const double hostRate : { 44100.0, 48000.0 })
    {
        zarvek::PreampNamModel host;
        ASSERT_TRUE (prepare (host, files().random48, hostRate));
        ASSERT_TRUE (host.centreIdleOutput());
        auto buffer = constantBlock (2, 512, 0.1f);

        // Counting starts after preparation, centring and the buffer, which may allocate.
        const zarvek::allocation::ScopedCount count;
        for (const int length : { 512, 1, 300 })
        {
            // Refers to the samples of the buffer above instead of owning any, so shorter blocks
            // can be made without allocating inside the counted scope.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, length);
            EXPECT_TRUE (host.processStereo (block, 2));
        }
        EXPECT_EQ (count.count(), 0) << hostRate;
    }
}

TEST (PreampNamModel, ReleaseDropsTheModels)
{
    zarvek::PreampNamModel host;
    // At 44.1 kHz the host resamples and has a latency, so the false and zero below are real
    // changes made by the release.
    ASSERT_TRUE (prepare (host, files().gain48, 44100));
    host.release();

    EXPECT_FALSE (host.isPrepared());
    EXPECT_FALSE (host.isResampling());
    EXPECT_EQ (host.getLatencySamples(), 0);
    auto buffer = constantBlock (2, 16, 0.5f);
    EXPECT_FALSE (host.processStereo (buffer, 2));
}
} // namespace
