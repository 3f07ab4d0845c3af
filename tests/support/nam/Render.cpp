/*
 * Runs models over whole signals, loads model files by two routes and measures how far two outputs
 * lie apart. Loading goes either through the engine's general loader, whose exceptions become a
 * message or a weight count, or straight to the WaveNet parser. A loaded model can then go through
 * render, and its output be compared by relativeDifference.
 */
#include "support/nam/Render.h"

#include "support/nam/ModelFiles.h"

#include "nam/get_dsp.h"
#include "nam/wavenet/wavenet_config_reader.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace zarvek::test
{
std::vector<float> render (nam::DSP& model, const std::vector<float>& input, int blockSize)
{
    // The model is not reset here, so a second call carries on from the state the first one left.
    // blockSize must be above zero or the loop never advances; 10 samples in blocks of 4 run as 4,
    // 4 and 2.
    std::vector<float> output (input.size());
    for (size_t start = 0; start < input.size(); start += static_cast<size_t> (blockSize))
    {
        const int frames = static_cast<int> (std::min (input.size() - start, static_cast<size_t> (blockSize)));
        std::vector<float> in (input.begin() + static_cast<long> (start), input.begin() + static_cast<long> (start) + frames);
        float* inPointer = in.data();
        float* outPointer = output.data() + start;
        model.process (&inPointer, &outPointer, frames);
    }
    return output;
}

std::unique_ptr<nam::DSP> loadAsGeneralWaveNet (const nlohmann::json& file)
{
    // The "architecture" entry is not looked at, and a file without "config" throws.
    const double rate = nam::read_sample_rate (file);
    auto config = nam::wavenet::parse_wavenet_params (file.at ("config"), rate);
    return config.create (nam::read_weights (file), rate);
}

std::string loadError (const nlohmann::json& file)
{
    try
    {
        nam::load_dsp (file);
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
    return "loaded";
}

size_t requiredWeightCount (const nlohmann::json& config, std::optional<double> sampleRate)
{
    // Offer far too many: the surplus error names how many the model took.
    constexpr size_t plenty = 100000;
    try
    {
        nam::load_dsp (modelFile ("WaveNet", config, std::vector<float> (plenty, 0.0f), sampleRate));
    }
    catch (const std::runtime_error& error)
    {
        const std::string text = error.what(), opening = "Weight mismatch: assigned ";
        // The number follows the opening directly and stoul stops at the first character after it,
        // so "assigned 1871 ..." gives 1871. Other runtime errors are passed on.
        if (text.rfind (opening, 0) == 0)
            return std::stoul (text.substr (opening.size()));
        throw;
    }
    return plenty;
}

std::vector<float> noise (size_t samples, unsigned seed, float amplitude) { return randomWeights (samples, seed, amplitude); }

double relativeDifference (const std::vector<float>& actual, const std::vector<float>& expected)
{
    // Starting at 1 keeps quiet signals from inflating the result: 0.11 against 0.1 gives 0.01,
    // while 3.8 against 4 gives 0.05. actual needs at least as many samples as expected.
    double largest = 1.0, difference = 0.0;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        largest = std::max (largest, static_cast<double> (std::fabs (expected[i])));
        difference = std::max (difference, static_cast<double> (std::fabs (actual[i] - expected[i])));
    }
    return difference / largest;
}
} // namespace zarvek::test
