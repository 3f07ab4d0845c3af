/*
 * Runs one set of trained WaveNet weights at a choice of channel widths. The configuration yields
 * a list of allowed widths for each layer array; a requested size picks one entry from each list,
 * and a network of those widths is cut from the full weights, which are kept for later changes. A
 * finished network passes through staged_model to process, and the one it replaces comes back
 * through the retired list. The rate and block size of the last reset are remembered, so that a
 * network built later starts with the same settings.
 */
#include "nam/slimmable/slimmable_wavenet.h"

#include "nam/get_dsp.h"
#include "nam/json_access.h"
#include "nam/wavenet/wavenet.h"
#include "nam/wavenet/wavenet_config_reader.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace nam::slimmable_wavenet
{
namespace
{
    // Called from the DSP initialiser, which runs before the members are initialised, so the
    // parameter has not been moved from yet. The empty case must be caught here because back()
    // needs an element.
    int last_head_size (const std::vector<wavenet::LayerArrayParams>& arrays)
    {
        if (arrays.empty())
            throw std::runtime_error ("WaveNet requires at least one layer array");
        return arrays.back().head_size;
    }

    // An empty list means that the array always runs at full width. A list must rise strictly and
    // end at the full channel count, so that the largest size gives the complete model: {2, 4, 8}
    // fits an array of 8 channels, {2, 4} does not. Since the order is checked first, testing the
    // front entry for the minimum covers the whole list.
    void check_allowed_channels (const std::vector<wavenet::LayerArrayParams>& arrays, const std::vector<std::vector<int>>& allowed)
    {
        if (allowed.size() != arrays.size())
            throw std::runtime_error ("SlimmableWavenet: per_array_allowed_channels size must match number of layer arrays");
        bool any = false;
        for (size_t i = 0; i < arrays.size(); ++i)
        {
            const auto& list = allowed[i];
            if (list.empty())
                continue;
            any = true;
            for (size_t k = 1; k < list.size(); ++k)
                if (list[k] <= list[k - 1])
                    throw std::runtime_error ("SlimmableWavenet: allowed_channels must be sorted ascending");
            if (list.back() != arrays[i].channels)
                throw std::runtime_error ("SlimmableWavenet: last allowed_channels entry must equal the full channel count for that array");
            // A width below one would size every sliced signal negative or empty.
            if (list.front() < 1)
                throw std::runtime_error ("SlimmableWavenet: allowed_channels entries must be >= 1");
        }
        if (! any)
            throw std::runtime_error ("SlimmableWavenet: at least one layer array must have allowed_channels");
    }
} // namespace

SlimmableWavenet::SlimmableWavenet (std::vector<wavenet::LayerArrayParams> layer_array_params_,
                                    std::vector<std::vector<int>> per_array_allowed_channels_,
                                    int in_channels_,
                                    float head_scale_,
                                    bool with_head_,
                                    nlohmann::json condition_dsp_config_,
                                    std::vector<float> weights_,
                                    double expected_sample_rate_)
    : DSP (in_channels_, last_head_size (layer_array_params_), expected_sample_rate_),
      layer_array_params (std::move (layer_array_params_)),
      per_array_allowed_channels (std::move (per_array_allowed_channels_)),
      head_scale (head_scale_),
      with_head (with_head_),
      condition_dsp_config (std::move (condition_dsp_config_)),
      weights (std::move (weights_))
{
    check_allowed_channels (layer_array_params, per_array_allowed_channels);
    if (with_head)
        throw std::runtime_error ("SlimmableWavenet: post-stack head is not supported");

    // Starts with the full network, for which build_model uses the weights unsliced.
    active_widths = full_widths();
    active_model = build_model (active_widths);
}

SlimmableWavenet::~SlimmableWavenet()
{
    // The exchange takes ownership of a model that was staged but not adopted; deleting null does
    // nothing. The active model is freed by its unique_ptr.
    delete staged_model.exchange (nullptr);
    free_retired();
}

// Detaches the whole list in one atomic step, so a network that process pushes meanwhile starts a
// new list for the next call. Each next pointer is read before its node is deleted.
void SlimmableWavenet::free_retired()
{
    for (auto* model = retired.exchange (nullptr); model != nullptr;)
        delete std::exchange (model, model->next_retired);
}

std::vector<int> SlimmableWavenet::full_widths() const
{
    std::vector<int> widths;
    for (const auto& array : layer_array_params)
        widths.push_back (array.channels);
    return widths;
}

std::unique_ptr<DSP> SlimmableWavenet::build_model (const std::vector<int>& widths) const
{
    const bool sliced = widths != full_widths();
    // Works on copies; the members keep the full weights and parameters, from which any width can
    // be cut again, including a wider one.
    auto model_weights = sliced ? slice_weights (widths) : weights;
    auto arrays = sliced ? slice_layer_array_params (widths) : layer_array_params;
    // Each network owns its condition model, so a new one is loaded for every build.
    std::unique_ptr<DSP> condition_dsp;
    if (! condition_dsp_config.is_null())
        condition_dsp = load_dsp (condition_dsp_config);
    // Before the first reset no host rate is known, and the expected rate stands in for it.
    const double rate = last_sample_rate > 0.0 ? last_sample_rate : expected_sample_rate;

    auto model = std::make_unique<wavenet::WaveNet> (in_channels, arrays, head_scale, with_head, std::nullopt, std::move (model_weights),
                                                     std::move (condition_dsp), rate);
    // Set before stage_widths resets the new network, so that reset already runs under the current
    // setting.
    model->set_prewarm_on_reset (get_prewarm_on_reset());
    return model;
}

void SlimmableWavenet::set_slimmable_size (double size)
{
    // Written as a negated comparison because NaN fails every ordered comparison and would slip
    // past `size < 0.0`.
    if (! (size >= 0.0))
        throw std::invalid_argument ("SlimmableWavenet: size must be a number >= 0");

    std::vector<int> widths;
    for (size_t i = 0; i < layer_array_params.size(); ++i)
    {
        const auto& allowed = per_array_allowed_channels[i];
        if (allowed.empty())
        {
            widths.push_back (layer_array_params[i].channels);
            continue;
        }
        const auto count = static_cast<double> (allowed.size());
        // For {2, 4, 8} a size of 0.5 gives floor (1.5) = 1, width 4, and a size of 1 gives 3,
        // limited to 2, width 8. The limit is applied before the conversion to size_t, so a huge
        // or infinite size also selects the last entry.
        const double index = std::min (count - 1.0, std::floor (count * size));
        widths.push_back (allowed[static_cast<size_t> (index)]);
    }
    stage_widths (widths);
}

void SlimmableWavenet::stage_widths (const std::vector<int>& widths)
{
    free_retired();
    if (widths == active_widths && active_model)
    {
        // The requested widths are already running. A model still waiting with other widths has to
        // go, or the next process would switch to it.
        delete staged_model.exchange (nullptr);
        return;
    }
    // The pointer test is needed because published_widths keeps its value after process has taken
    // the model or a later request has cancelled it.
    if (staged_model.load() != nullptr && published_widths == widths)
        return;

    auto staged = std::make_unique<StagedSlimModel>();
    staged->model = build_model (widths);
    staged->widths = widths;
    // Without an earlier reset there is no block size to prepare for; the first reset then reaches
    // the staged model itself.
    if (last_max_buffer_size > 0)
        staged->model->reset (last_sample_rate, last_max_buffer_size);

    // Published only when fully built and reset. What comes back is an earlier staged model that
    // process did not take, so this thread owns it and may delete it.
    delete staged_model.exchange (staged.release());
    published_widths = widths;
}

// With n allowed widths the choice steps at i / n: {2, 4, 8} gives 1/3 and 2/3. An array without a
// list adds nothing.
std::vector<double> SlimmableWavenet::size_breakpoints()
{
    std::vector<double> breakpoints;
    for (const auto& allowed : per_array_allowed_channels)
        for (size_t i = 1; i < allowed.size(); ++i)
            breakpoints.push_back (static_cast<double> (i) / static_cast<double> (allowed.size()));
    // Sorting comes first because std::unique drops only adjacent duplicates, such as the 1/2 of a
    // list of two widths and the 2/4 of a list of four.
    std::sort (breakpoints.begin(), breakpoints.end());
    breakpoints.erase (std::unique (breakpoints.begin(), breakpoints.end()), breakpoints.end());
    return breakpoints;
}

void SlimmableWavenet::process (float** input, float** output, int num_frames)
{
    if (auto* staged = staged_model.exchange (nullptr))
    {
        // After the swaps the staged node holds the replaced network and its widths, so the same
        // node can go on the retired list and the change neither allocates nor frees.
        std::swap (active_model, staged->model);
        active_widths.swap (staged->widths);
        staged->next_retired = retired.load();
        // A failed exchange writes the current list head into next_retired, so the empty loop body
        // simply tries again with the right link.
        while (! retired.compare_exchange_weak (staged->next_retired, staged))
        {
        }
    }
    if (active_model)
        active_model->process (input, output, num_frames);
}

void SlimmableWavenet::reset (double sample_rate, int max_buffer_size_)
{
    free_retired();
    // Stored for build_model and stage_widths, which prepare later networks with these values.
    last_sample_rate = sample_rate;
    last_max_buffer_size = max_buffer_size_;
    if (active_model)
        active_model->reset (sample_rate, max_buffer_size_);
    // A waiting model needs the new settings too, or process would adopt it with the old rate and
    // block size. The pointer is only read here, not taken, so this call must not overlap process
    // or a size change.
    if (auto* staged = staged_model.load())
        staged->model->reset (sample_rate, max_buffer_size_);
}

void SlimmableWavenet::prewarm()
{
    if (active_model)
        active_model->prewarm();
    if (auto* staged = staged_model.load())
        staged->model->prewarm();
}

void SlimmableWavenet::set_prewarm_on_reset (bool prewarm)
{
    DSP::set_prewarm_on_reset (prewarm);
    if (active_model)
        active_model->set_prewarm_on_reset (prewarm);
    if (auto* staged = staged_model.load())
        staged->model->set_prewarm_on_reset (prewarm);
}

std::unique_ptr<DSP> SlimmableWavenetConfig::create (std::vector<float> weights, double expected_sample_rate)
{
    // The network may sit under a "model" key or be the configuration itself.
    const auto& inner = config.is_object() && config.contains ("model") ? config.at ("model") : config;
    auto params = wavenet::parse_wavenet_params (inner, expected_sample_rate);

    // Gets an entry for each layer array, empty for those that are not slimmable, because the
    // constructor requires lists and arrays to match in number.
    std::vector<std::vector<int>> allowed_lists;
    for (const auto& array : inner.at ("layers"))
    {
        std::vector<int> allowed;
        const auto& slimmable = json_access::field (array, "slimmable");
        if (slimmable.is_object())
        {
            const auto method = slimmable.value ("method", std::string());
            // Stricter than is_slimmable_config: once a "slimmable" object is present, a missing
            // or empty method is refused as well.
            if (method != slice_channels_uniform)
                throw std::runtime_error ("SlimmableWavenet: unsupported slimmable method '" + method + "'");
            const auto& kwargs = json_access::field (slimmable, "kwargs");
            // Without an explicit list every width is allowed: 3 channels give {1, 2, 3}.
            if (kwargs.is_object() && kwargs.contains ("allowed_channels"))
                allowed = json_access::integers (kwargs.at ("allowed_channels"));
            else
                for (int width = 1; width <= json_access::integer (array.at ("channels")); ++width)
                    allowed.push_back (width);
        }
        allowed_lists.push_back (std::move (allowed));
    }

    const auto& condition = json_access::field (inner, "condition_dsp");
    return std::make_unique<SlimmableWavenet> (std::move (params.layer_arrays), std::move (allowed_lists), params.in_channels, params.head_scale,
                                               params.with_head, condition, std::move (weights), expected_sample_rate);
}

// Only stores the JSON; its layers are read in create, so errors in them appear there.
std::unique_ptr<ModelConfig> parse_slimmable_wavenet_config (const nlohmann::json& config, double sample_rate)
{
    auto parsed = std::make_unique<SlimmableWavenetConfig>();
    parsed->config = config;
    parsed->sample_rate = sample_rate;
    return parsed;
}
} // namespace nam::slimmable_wavenet
