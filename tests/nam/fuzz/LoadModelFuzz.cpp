// Feeds arbitrary bytes to the JSON parser and the model loader, and runs whatever loads
// on a few blocks. A load may fail only with the engine's own exceptions or the JSON
// library's; anything else, and any crash or out-of-bounds access, is a finding.
#include "nam/get_dsp.h"
#include "nam/slimmable/slimmable.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace
{
// Larger models would only slow the search down without reaching new code.
constexpr int max_channels = 16;
constexpr int block = 64;
constexpr int short_block = 17;

bool is_expected (const std::exception& error)
{
    if (dynamic_cast<const std::runtime_error*> (&error) != nullptr || dynamic_cast<const std::invalid_argument*> (&error) != nullptr
        || dynamic_cast<const nlohmann::json::exception*> (&error) != nullptr)
        return true;
    // The one logic error the engine throws on purpose: a version number beyond int.
    return dynamic_cast<const std::out_of_range*> (&error) != nullptr && std::strncmp (error.what(), "Version string out of range", 27) == 0;
}

template <typename Action>
bool attempt (Action&& action)
{
    try
    {
        action();
        return true;
    }
    catch (const std::exception& error)
    {
        if (! is_expected (error))
            __builtin_trap();
        return false;
    }
}

void run_blocks (nam::DSP& model, const std::uint8_t* data, size_t size)
{
    const auto ins = static_cast<size_t> (model.num_input_channels());
    const auto outs = static_cast<size_t> (model.num_output_channels());
    std::vector<std::vector<float>> input (ins, std::vector<float> (block)), output (outs, std::vector<float> (block));
    std::vector<float*> in_pointers, out_pointers;
    for (size_t c = 0; c < ins; ++c)
    {
        for (size_t i = 0; i < block; ++i)
            input[c][i] = size > 0 ? static_cast<float> (data[(c * block + i) % size]) / 128.0f - 1.0f : 0.0f;
        in_pointers.push_back (input[c].data());
    }
    for (auto& channel : output)
        out_pointers.push_back (channel.data());

    model.process (in_pointers.data(), out_pointers.data(), block);
    model.process (in_pointers.data(), out_pointers.data(), short_block);
    model.process (in_pointers.data(), out_pointers.data(), block);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    const auto file = nlohmann::json::parse (data, data + size, nullptr, false);
    if (file.is_discarded())
        return 0;

    std::unique_ptr<nam::DSP> model;
    if (! attempt ([&] { model = nam::load_dsp (file, false); }))
        return 0;
    if (model->num_input_channels() > max_channels || model->num_output_channels() > max_channels)
        return 0;

    if (auto* slimmable = dynamic_cast<nam::SlimmableModel*> (model.get()))
    {
        const double size_choice = size > 0 ? data[size / 2] / 255.0 : 0.0;
        attempt ([&] { slimmable->set_slimmable_size (size_choice); });
    }
    attempt ([&] {
        model->reset (48000.0, block);
        run_blocks (*model, data, size);
    });
    return 0;
}
