// nam-render: runs a mono WAV file through a neural model file at the model's own rate.
#include "ModelInfo.h"
#include "tools/wav/WavFile.h"

#include "nam/get_dsp.h"
#include "nam/slimmable/slimmable.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

namespace
{
// The block length the renders run in, as a host would call the model.
constexpr int renderBlock = 512;

constexpr const char* usage = "usage: nam-render MODEL.json IN.wav OUT.wav [--size S] [--no-prewarm]\n"
                              "       nam-render --info MODEL.json\n";

// With info set only model is filled; a render fills all three paths.
struct Options
{
    bool info = false;
    std::string model, input, output;
    // Without a value the model keeps the size it was loaded with.
    std::optional<double> size;
    bool prewarm = true;
};

// Options and paths may be mixed in any order, and a repeated --size keeps the last value. An
// empty result makes main print the usage.
std::optional<Options> parseArguments (int argc, char** argv)
{
    Options options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--info")
            options.info = true;
        else if (argument == "--no-prewarm")
            options.prewarm = false;
        else if (argument == "--size" && i + 1 < argc)
        {
            std::istringstream text (argv[++i]);
            double size = 0.0;
            // The number must fill the whole argument: 0.5 is read to its end, while 0.5x stops at
            // the x and is refused.
            if (! (text >> size) || ! text.eof())
                return std::nullopt;
            options.size = size;
        }
        else if (argument.rfind ("--", 0) == 0)
            return std::nullopt;
        else
            positional.push_back (argument);
    }
    // The number of paths must fit the mode: one with --info, three without.
    if (options.info && positional.size() == 1)
        options.model = positional[0];
    else if (! options.info && positional.size() == 3)
    {
        options.model = positional[0];
        options.input = positional[1];
        options.output = positional[2];
    }
    else
        return std::nullopt;
    return options;
}

// Malformed JSON throws from parse, which main reports like a file that does not open.
nlohmann::json readModelFile (const std::string& path)
{
    std::ifstream in (path);
    if (! in)
        throw std::runtime_error ("cannot open " + path);
    return nlohmann::json::parse (in);
}

int render (const Options& options, nam::DSP& model)
{
    const auto input = zarvek::tools::readWav (options.input);
    if (input.channels.size() != 1)
        throw std::runtime_error (options.input + " has " + std::to_string (input.channels.size()) + " channels; nam-render takes mono");
    if (model.num_input_channels() != 1 || model.num_output_channels() != 1)
        throw std::runtime_error ("the model is not mono in and out");

    const double modelRate = model.get_expected_sample_rate();
    // A model that states no rate runs at the input's. Nothing is resampled: one second at 44100
    // Hz through a 48000 Hz model is written as 44100 samples at 48000 Hz, about 0.92 s.
    const double rate = modelRate > 0.0 ? modelRate : input.sampleRate;
    if (input.sampleRate != rate)
        std::cerr << "note: " << options.input << " is at " << input.sampleRate << " Hz and the model runs at " << rate
                  << " Hz; the samples are used as they are\n";

    if (options.size)
    {
        // The size, like the prewarm switch, is set before reset so that both are in force when it
        // runs.
        if (auto* slimmable = dynamic_cast<nam::SlimmableModel*> (&model))
            slimmable->set_slimmable_size (*options.size);
        else
            std::cerr << "note: the model is not slimmable; --size is ignored\n";
    }
    model.set_prewarm_on_reset (options.prewarm);
    model.reset (rate, renderBlock);

    const auto& samples = input.channels.front();
    zarvek::tools::WavAudio output;
    output.sampleRate = rate;
    output.channels.assign (1, std::vector<float> (samples.size()));
    std::vector<float> block (renderBlock);
    // The last block may be shorter: 1200 samples run as 512, 512 and 176.
    for (size_t start = 0; start < samples.size(); start += renderBlock)
    {
        const int frames = static_cast<int> (std::min (samples.size() - start, static_cast<size_t> (renderBlock)));
        // The input is const and process takes pointers to mutable samples, so each block is
        // copied first. The output needs no such buffer and is written straight into its place.
        std::copy_n (samples.begin() + static_cast<long> (start), frames, block.begin());
        float* in = block.data();
        float* out = output.channels.front().data() + start;
        // One channel each way, so the address of a single pointer serves as the array of
        // channels.
        model.process (&in, &out, frames);
    }
    zarvek::tools::writeFloatWav (options.output, output);
    return 0;
}
} // namespace

// Exits with 2 for wrong arguments, 1 when loading or running fails and 0 otherwise.
int main (int argc, char** argv)
{
    const auto options = parseArguments (argc, argv);
    if (! options)
    {
        std::cerr << usage;
        return 2;
    }

    // Kept beyond loading because --info reads the JSON beside the loaded model.
    nlohmann::json file;
    std::unique_ptr<nam::DSP> model;
    // Loading has its own try block so that its message can name the model file.
    try
    {
        file = readModelFile (options->model);
        model = nam::load_dsp (file, false);
    }
    catch (const std::exception& error)
    {
        std::cerr << "nam-render: cannot load " << options->model << ": " << error.what() << "\n";
        return 1;
    }

    try
    {
        if (options->info)
        {
            zarvek::tools::describeModel (std::cout, file, *model);
            return 0;
        }
        return render (*options, *model);
    }
    catch (const std::exception& error)
    {
        std::cerr << "nam-render: " << error.what() << "\n";
        return 1;
    }
}
