/*
 * Runs each embedded model through the inference engine and compares the result with the output
 * the trainer stored for the same input. The model's file stem selects the stored file, which is
 * split into the input and one expected output for each submodel. The input then goes through in
 * blocks of changing length, and the error is judged relative to the energy of the expected
 * signal.
 */
#include "resources/EmbeddedModels.h"

#include "nam/loading/container.h"
#include "nam/get_dsp.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace
{
using zarvek::test::EmbeddedModel;

/** What the trainer computed for a model file: a test input and each submodel's output
    from silent histories (raw little-endian float32: input, small, full). */
struct TrainedOutputs
{
    std::vector<float> input;
    std::vector<std::vector<float>> outputs;
};

TrainedOutputs readTrainedOutputs (const std::string& stem)
{
    const std::string path = std::string (ZARVEK_TRAINED_OUTPUTS_DIR) + "/" + stem + ".f32";
    std::ifstream in (path, std::ios::binary);
    if (! in)
        throw std::runtime_error ("cannot open " + path);
    const std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    // The division drops a trailing partial float, and memcpy turns the bytes into floats in the
    // machine's own order, so the little-endian file needs a little-endian host.
    std::vector<float> values (bytes.size() / sizeof (float));
    std::memcpy (values.data(), bytes.data(), values.size() * sizeof (float));

    // Three equal runs follow one another: 30000 values give 10000 frames, with the input at 0,
    // the small output at 10000 and the full one at 20000.
    const size_t frames = values.size() / 3;
    TrainedOutputs trained;
    trained.input.assign (values.begin(), values.begin() + static_cast<std::ptrdiff_t> (frames));
    for (size_t i = 1; i < 3; ++i)
        trained.outputs.emplace_back (values.begin() + static_cast<std::ptrdiff_t> (i * frames),
                                      values.begin() + static_cast<std::ptrdiff_t> ((i + 1) * frames));
    return trained;
}

/** Uneven blocks reach every form of the kernels: single frames, runs of four with and
    without a tail, and whole blocks. */
constexpr int blockPattern[] { 1, 2, 3, 4, 5, 7, 64, 127, 256, 500, 512 };
// Passed to reset as the block limit, so it must not be less than any entry of blockPattern.
constexpr int largestBlock = 512;

// Takes its own copy of the input because process is given a pointer to non-const samples.
std::vector<float> runInBlocks (nam::DSP& model, std::vector<float> input)
{
    std::vector<float> output (input.size());
    size_t done = 0;
    for (size_t block = 0; done < input.size(); ++block)
    {
        // The pattern repeats after 1481 frames and the last block is cut to what remains: with
        // 1500 frames the second round runs 1, 2, 3, 4, 5 and then 4 in place of 7.
        const int frames = static_cast<int> (std::min<size_t> (static_cast<size_t> (blockPattern[block % std::size (blockPattern)]),
                                                             input.size() - done));
        float* in = input.data() + done;
        float* out = output.data() + done;
        model.process (&in, &out, frames);
        done += static_cast<size_t> (frames);
    }
    return output;
}

// Root of error energy over expected energy, so 1.0e-4 means 80 dB below the signal. The expected
// signal must not be silent, or the division is by zero, and actual must be at least as long.
double relativeRms (const std::vector<float>& actual, const std::vector<float>& expected)
{
    double error = 0.0, energy = 0.0;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        error += (actual[i] - static_cast<double> (expected[i])) * (actual[i] - static_cast<double> (expected[i]));
        energy += static_cast<double> (expected[i]) * expected[i];
    }
    return std::sqrt (error / energy);
}

class EngineMatchesTraining : public testing::TestWithParam<EmbeddedModel>
{
};

TEST_P (EngineMatchesTraining, ForBothSubmodels)
{
    const auto& model = GetParam();
    const auto trained = readTrainedOutputs (zarvek::test::stemOf (model.fileName));
    ASSERT_GT (trained.input.size(), 0u);

    // Without prewarm every history starts silent, as the trainer's outputs do.
    auto dsp = nam::load_dsp (nlohmann::json::parse (model.data, model.data + model.size), false);
    // The cast to a reference throws std::bad_cast, failing the test, if the file does not load as
    // a container.
    auto& container = dynamic_cast<nam::container::ContainerModel&> (*dsp);
    // The order must match the stored outputs: 0.0 selects the small submodel for outputs[0], 1.0
    // the full one for outputs[1].
    const double sizes[] { 0.0, 1.0 };
    for (size_t submodel = 0; submodel < std::size (sizes); ++submodel)
    {
        container.set_slimmable_size (sizes[submodel]);
        container.reset (model.sampleRate, largestBlock);
        EXPECT_LT (relativeRms (runInBlocks (container, trained.input), trained.outputs[submodel]), 1.0e-4)
            << "submodel " << submodel;
    }
}

INSTANTIATE_TEST_SUITE_P (Resources, EngineMatchesTraining, testing::ValuesIn (zarvek::test::embeddedModels()), zarvek::test::embeddedModelName);
} // namespace
