/*
 * Turns a parsed JSON model into a runnable DSP. The nesting check comes first, then the top level
 * is split into a ModelRecord, whose architecture name selects a registered parser; the
 * ModelConfig it returns builds the model from the weights. Level metadata is read before the
 * build and applied after it. Building a model can call load_dsp again for nested models, so a
 * per-thread counter identifies the outermost call.
 */
#include "nam/get_dsp.h"

#include "nam/json_access.h"
#include "nam/version.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace nam
{
namespace
{
    // Far above any real model file (a container of WaveNets nests about ten levels), low
    // enough that the recursive copies of a hostile file cannot exhaust the stack.
    constexpr int max_json_depth = 64;

    // Kept per thread, so a load in progress on one thread does not make another thread's
    // outermost load skip its depth check.
    thread_local int load_depth = 0;

    /** Counts the loads in progress on this thread, so only the outermost one checks. */
    class LoadDepthScope
    {
    public:
        LoadDepthScope() { ++load_depth; }
        ~LoadDepthScope() { --load_depth; }
        LoadDepthScope (const LoadDepthScope&) = delete;
        LoadDepthScope& operator= (const LoadDepthScope&) = delete;
    };

    // Uses an explicit stack instead of recursion, so measuring a deep value does not itself use
    // up the call stack. The root counts as 1 and scalars inside it are not counted: an object
    // holding an array of numbers gives 2.
    int json_depth (const nlohmann::json& root)
    {
        std::vector<std::pair<const nlohmann::json*, int>> pending { { &root, 1 } };
        int deepest = 0;
        while (! pending.empty())
        {
            const auto [value, depth] = pending.back();
            pending.pop_back();
            deepest = std::max (deepest, depth);
            // Stops at the first value past the limit. The result is then 65 rather than the true
            // depth, which is enough for the caller's comparison.
            if (depth > max_json_depth)
                break;
            if (value->is_structured())
                for (const auto& child : *value)
                    if (child.is_structured())
                        pending.emplace_back (&child, depth + 1);
        }
        return deepest;
    }

    const nlohmann::json& required (const nlohmann::json& model, const char* key)
    {
        if (! model.is_object())
            throw std::runtime_error ("Model file must be a JSON object");
        if (! model.contains (key))
            throw std::runtime_error (std::string ("Model file is missing '") + key + "'");
        return model.at (key);
    }
} // namespace

std::unique_ptr<DSP> load_dsp (const nlohmann::json& model, std::optional<bool> prewarm_on_reset)
{
    // Has to run before parse_model_record, which copies the config and metadata.
    if (load_depth == 0 && json_depth (model) > max_json_depth)
        throw std::runtime_error ("Model file nests too deeply (more than " + std::to_string (max_json_depth) + " levels)");
    LoadDepthScope scope;

    auto record = parse_model_record (model);
    if (! prewarm_on_reset)
        return create_dsp (std::move (record));

    // Stays active while create_dsp runs, so models constructed inside it, such as a container's
    // submodels, start with the requested flag. The destructor restores the old default even if
    // the build throws.
    PrewarmDefaultGuard guard (*prewarm_on_reset);
    auto dsp = create_dsp (std::move (record));
    if (dsp)
        dsp->set_prewarm_on_reset (*prewarm_on_reset);
    return dsp;
}

ModelRecord parse_model_record (const nlohmann::json& model)
{
    // Checking the version first also establishes that the model is an object, which the later
    // reads rely on.
    verify_config_version (required (model, "version").get<std::string>());
    auto config = required (model, "config");
    auto weights = read_weights (model);

    ModelRecord record;
    record.version = model.at ("version").get<std::string>();
    record.architecture = required (model, "architecture").get<std::string>();
    record.config = std::move (config);
    record.metadata = model.value ("metadata", nlohmann::json());
    record.weights = std::move (weights);
    record.expected_sample_rate = read_sample_rate (model);
    return record;
}

std::vector<float> read_weights (const nlohmann::json& model)
{
    if (! model.contains ("weights"))
        throw std::runtime_error ("Corrupted model file is missing weights.");
    return model.at ("weights").get<std::vector<float>>();
}

double read_sample_rate (const nlohmann::json& model)
{
    if (! model.is_object() || ! model.contains ("sample_rate"))
        return -1.0;
    // An absent rate gives -1.0, the marker for unknown, but a rate that is present and not a
    // number, null included, throws.
    return json_access::number (model.at ("sample_rate"));
}

std::optional<double> metadata_number (const ModelRecord& record, const std::string& key)
{
    // A missing key and an explicit null both count as not given, while a value of the wrong kind,
    // such as a string, throws.
    const auto& value = json_access::field (record.metadata, key);
    if (value.is_null())
        return std::nullopt;
    return value.get<double>();
}

std::unique_ptr<DSP> create_dsp (ModelRecord record)
{
    // Repeated here because a caller can pass in a record that did not come from
    // parse_model_record.
    verify_config_version (record.version);

    std::optional<double> loudness, input_level, output_level;
    if (! record.metadata.is_null())
    {
        loudness = metadata_number (record, "loudness");
        input_level = metadata_number (record, "input_level_dbu");
        output_level = metadata_number (record, "output_level_dbu");
    }

    auto config = parse_config (record.architecture, record.config, record.expected_sample_rate);
    auto dsp = config->create (std::move (record.weights), record.expected_sample_rate);

    // Only levels that were given are set, so the matching has_ flags stay false for the others.
    if (loudness)
        dsp->set_loudness (*loudness);
    if (input_level)
        dsp->set_input_level (*input_level);
    if (output_level)
        dsp->set_output_level (*output_level);
    return dsp;
}
} // namespace nam
