// Writes the fuzzer's seed corpus: valid model files of every architecture and feature,
// and broken ones that stop at each kind of check.
#include "support/nam/ModelFiles.h"
#include "support/nam/Render.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>

namespace
{
using namespace zarvek::test;

json general (const json& config, std::optional<double> rate = std::nullopt)
{
    // The weight count is worked out from the config, so a feature added to a config below needs
    // no number changed by hand. The rate goes into the count as well as the file.
    return modelFile ("WaveNet", config, randomWeights (requiredWeightCount (config, rate), 1, 0.3f), rate);
}

// The order matters: brokenFiles starts from the first entry and from the one at index 3, the
// two-array model with a head. New entries belong at the end.
std::vector<std::pair<std::string, json>> validFiles()
{
    const auto one = wavenetConfig ({ smallLayerArray (1, 2, { 1, 2 }, 2, 1) });
    auto gated = wavenetConfig ({ smallLayerArray (1, 2, { 1, 3 }, 3, 1, "ReLU") });
    // One entry per layer: the array has two dilations, so both lists hold two values.
    gated["layers"][0]["gating_mode"] = { "gated", "blended" };
    gated["layers"][0]["secondary_activation"] = { "Sigmoid", "Hardtanh" };
    auto films = wavenetConfig ({ smallLayerArray (1, 2, { 1 }, 2, 1) });
    // Each of these is switched on by an empty object, which leaves its options at their defaults.
    for (const char* key : { "conv_pre_film", "conv_post_film", "input_mixin_pre_film", "input_mixin_post_film", "activation_pre_film",
                             "activation_post_film", "layer1x1_post_film", "head1x1_post_film" })
        films["layers"][0][key] = json::object();
    films["layers"][0]["head1x1"] = { { "active", true }, { "out_channels", 2 }, { "groups", 1 } };
    films["layers"][0]["head_size"] = 1;
    // The second array takes in the 4 channels that the first one carries; the broken shapes below
    // upset exactly this match.
    auto twoArrays = wavenetConfig ({ smallLayerArray (1, 4, { 1, 2 }, 2, 2), smallLayerArray (4, 2, { 4 }, 2, 1, "PReLU") });
    twoArrays["head"] = { { "channels", 2 }, { "out_channels", 1 }, { "kernel_sizes", { 2, 1 } }, { "activation", "Fasttanh" } };
    auto grouped = wavenetConfig ({ smallLayerArray (1, 4, { 1 }, 2, 1, "SiLU") });
    grouped["layers"][0]["groups_input"] = 2;
    // As many groups as channels, so each channel is convolved on its own.
    grouped["layers"][0]["layer1x1"] = { { "active", true }, { "groups", 4 } };
    auto conditioned = wavenetConfig ({ smallLayerArray (1, 2, { 1 }, 2, 1) });
    // The condition model is a complete file with its own weights, nested in the config. It
    // carries the same 48000 rate as the outer model built below.
    conditioned["condition_dsp"] = general (one, 48000.0);
    auto slimmable = wavenetConfig ({ smallLayerArray (1, 4, { 1, 2 }, 2, 1) });
    slimmable["layers"][0]["slimmable"] = { { "method", "slice_channels_uniform" }, { "kwargs", { { "allowed_channels", { 2, 4 } } } } };

    return {
        { "wavenet-one-array", general (one) },
        { "wavenet-gated-blended", general (gated) },
        { "wavenet-films", general (films) },
        { "wavenet-two-arrays-head", general (twoArrays) },
        { "wavenet-grouped", general (grouped) },
        { "wavenet-condition", general (conditioned, 48000.0) },
        { "slimmable-wavenet", general (slimmable) },
        { "a2-3", a2ModelFile (3, 48000.0, 2) },
        { "container-small", containerFile ({ { 0.5, general (one, 48000.0) }, { 1.0, a2ModelFile (3, 48000.0, 3) } }, 48000.0) },
        { "preamp-container", preampContainerFile (48000.0, 4) },
    };
}

std::vector<std::pair<std::string, json>> brokenFiles (const std::vector<std::pair<std::string, json>>& valid)
{
    using Mutation = std::function<void (json&)>;
    // Each mutation spoils one thing and leaves the rest valid, so that a loader gets as far as
    // the check concerned. The two weight cases change just the count, by one.
    const std::vector<std::pair<std::string, Mutation>> mutations {
        { "bad-version", [] (json& f) { f["version"] = "0.9.0"; } },
        { "no-weights", [] (json& f) { f.erase ("weights"); } },
        { "short-weights", [] (json& f) { f["weights"].erase (0); } },
        { "long-weights", [] (json& f) { f["weights"].push_back (0.5); } },
        { "unknown-architecture", [] (json& f) { f["architecture"] = "LSTM"; } },
        { "string-rate", [] (json& f) { f["sample_rate"] = "48000"; } },
    };
    std::vector<std::pair<std::string, json>> broken;
    for (const auto& [name, mutate] : mutations)
    {
        // A fresh copy each time, so that the faults do not pile up.
        auto file = valid.front().second;
        mutate (file);
        broken.emplace_back ("broken-" + name, file);
    }
    // The two entries stand at 1.0 and then 0.5, the reverse of the ascending order in the valid
    // container.
    auto unsorted = containerFile ({ { 1.0, valid.front().second }, { 0.5, valid.front().second } }, std::nullopt);
    broken.emplace_back ("broken-unsorted-container", unsorted);
    auto shapes = valid[3].second;
    // The first array still delivers 4 channels while the second now claims to take 3.
    shapes["config"]["layers"][1]["input_size"] = 3;
    broken.emplace_back ("broken-array-shapes", shapes);
    auto slopes = valid[3].second;
    slopes["config"]["layers"][1]["activation"] = { { "type", "PReLU" }, { "negative_slopes", json::array() } };
    broken.emplace_back ("broken-empty-slopes", slopes);
    return broken;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: nam_fuzz_seeds FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    // Creates missing parents too and accepts a folder that already exists, so the program can be
    // run again over an older corpus.
    std::filesystem::create_directories (folder);

    const auto valid = validFiles();
    auto files = valid;
    const auto broken = brokenFiles (valid);
    files.insert (files.end(), broken.begin(), broken.end());
    for (const auto& [name, file] : files)
        std::ofstream (folder / ("seed-" + name + ".json")) << file.dump();
    // The first 100 characters of a valid file end in the middle of the JSON, so this one already
    // fails in the parser, before the checks on a model's content.
    std::ofstream (folder / "seed-truncated.json") << valid.front().second.dump().substr (0, 100);
    // The extra one is the truncated file, which is not in the list: 10 valid, 9 broken and 1
    // truncated make 20.
    std::cout << "wrote " << files.size() + 1 << " seeds to " << folder << "\n";
    return 0;
}
