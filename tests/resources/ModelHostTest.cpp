/*
 * Runs each embedded model through PreampNamModel: prepare, centre the idle output, then process
 * blocks. Every preparation gets silence first and a sine afterwards on the same host, so the tone
 * meets a model that has already idled. A failed ASSERT ends the test for that model and skips its
 * remaining preparations.
 */
#include "resources/EmbeddedModels.h"

#include "modelhost/PreampNamModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using zarvek::test::EmbeddedModel;

constexpr int blockSize = 256;

/** A host preparation: at the model's own rate and resampled, at both widths. */
struct Preparation
{
    double hostRate;
    double width;
};

// A host rate of 0.0 stands for the model's own rate; the loop replaces it before preparing.
constexpr Preparation preparations[] { { 0.0, 1.0 }, { 0.0, 0.0 }, { 44100.0, 1.0 } };

class EmbeddedModelInHost : public testing::TestWithParam<EmbeddedModel>
{
};

TEST_P (EmbeddedModelInHost, PreparesAndIdlesAtZero)
{
    const auto& model = GetParam();
    for (const auto& preparation : preparations)
    {
        const double hostRate = preparation.hostRate > 0.0 ? preparation.hostRate : model.sampleRate;
        SCOPED_TRACE (testing::Message() << "host " << hostRate << " Hz, width " << preparation.width);

        zarvek::PreampNamModel host;
        ASSERT_TRUE (host.prepareMono (hostRate, blockSize, model.data, static_cast<std::uint64_t> (model.size),
                                       "Embedded model", model.sampleRate, preparation.width))
            << host.getLastError();
        ASSERT_TRUE (host.centreIdleOutput()) << host.getLastError();

        juce::AudioBuffer<float> block (2, blockSize);
        for (int pass = 0; pass < 8; ++pass)
        {
            // processStereo leaves its result in the same buffer, so the input must be zeroed
            // again before each pass.
            block.clear();
            ASSERT_TRUE (host.processStereo (block, 2));
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_LT (std::abs (block.getSample (channel, i)), 1.0e-4f) << "pass " << pass;
        }

        // A loud tone comes out finite and not silent.
        double energy = 0.0;
        for (int pass = 0; pass < 8; ++pass)
        {
            // Counting samples across passes keeps the sine continuous: pass 1 starts at sample
            // 256, right after pass 0 ended at 255.
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (channel, i, 0.5f * std::sin (0.06f * static_cast<float> (pass * blockSize + i)));
            ASSERT_TRUE (host.processStereo (block, 2));
            for (int i = 0; i < blockSize; ++i)
            {
                ASSERT_TRUE (std::isfinite (block.getSample (0, i)));
                energy += block.getSample (0, i) * block.getSample (0, i);
            }
        }
        // The sum covers 8 * 256 = 2048 samples of channel 0, so passing needs an RMS above about
        // 0.022.
        EXPECT_GT (energy, 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P (Resources, EmbeddedModelInHost, testing::ValuesIn (zarvek::test::embeddedModels()),
                          zarvek::test::embeddedModelName);
} // namespace
