/*
 * Runs one of several complete models, picked by a size value, behind a single DSP interface.
 * ContainerConfig::create loads each submodel through load_dsp, and the constructor validates the
 * list before anything uses it. Processing, prewarming and rest-state calls go to the submodel at
 * the atomic active index. Reset and size changes share a mutex, while process takes no lock and
 * just reads the index.
 */
#include "nam/loading/container.h"

#include "nam/get_dsp.h"
#include "nam/json_access.h"

#include <sstream>
#include <stdexcept>

namespace nam::container
{
namespace
{
    // The container runs on the caller's one input and one output channel pointer.
    constexpr int container_channels = 1;

    std::string format_rate (double rate)
    {
        std::ostringstream text;
        text << rate;
        return text.str();
    }

    // Takes the list by value and returns it, so the constructor can validate it within its
    // initializer list. The emptiness check must come first, because back() below needs an
    // element.
    std::vector<Submodel> checked (std::vector<Submodel> submodels, double expected_sample_rate)
    {
        if (submodels.empty())
            throw std::runtime_error ("ContainerModel: no submodels provided");
        // Equal limits are refused as well as descending ones: the size search takes the first
        // match, so the second of two equal entries could not be reached by it.
        for (size_t i = 1; i < submodels.size(); ++i)
            if (submodels[i - 1].max_value >= submodels[i].max_value)
                throw std::runtime_error ("ContainerModel: submodels must be sorted by ascending max_value");
        if (submodels.back().max_value < 1.0)
            throw std::runtime_error ("ContainerModel: last submodel max_value must be >= 1.0");
        for (const auto& submodel : submodels)
        {
            const double rate = submodel.model->get_expected_sample_rate();
            // A rate of -1.0 means unknown and matches anything, on either side. A container at
            // 48000 accepts submodels at 48000 or -1.0 and throws for 44100.
            if (! (rate == expected_sample_rate || rate == -1.0 || expected_sample_rate == -1.0))
                throw std::runtime_error ("ContainerModel: submodel sample rate mismatch (expected " + format_rate (expected_sample_rate)
                                          + ", got " + format_rate (rate) + ")");
        }
        // The container hands its own channel pointers on, so a wider submodel would read
        // and write past them.
        for (size_t i = 0; i < submodels.size(); ++i)
        {
            const auto& model = *submodels[i].model;
            if (model.num_input_channels() != container_channels || model.num_output_channels() != container_channels)
                throw std::runtime_error ("ContainerModel: submodel " + std::to_string (i) + " has "
                                          + std::to_string (model.num_input_channels()) + " input and "
                                          + std::to_string (model.num_output_channels())
                                          + " output channels; a container needs 1 and 1");
        }
        return submodels;
    }
} // namespace

// The submodels member is declared before active_index, so the list is already checked and
// non-empty when size() - 1 is computed. The largest submodel starts as the active one.
ContainerModel::ContainerModel (std::vector<Submodel> submodels_, double expected_sample_rate_)
    : DSP (container_channels, container_channels, expected_sample_rate_),
      submodels (checked (std::move (submodels_), expected_sample_rate_)),
      active_index (submodels.size() - 1)
{
}

void ContainerModel::prewarm() { submodels[active_index.load()].model->prewarm(); }

void ContainerModel::process (float** input, float** output, int num_frames)
{
    submodels[active_index.load()].model->process (input, output, num_frames);
}

int ContainerModel::prewarm_samples() { return submodels[active_index.load()].model->prewarm_samples(); }

// Only the active submodel is reset. The others get the stored rate and block size when
// set_slimmable_size selects them.
void ContainerModel::reset (double sample_rate, int max_buffer_size_)
{
    std::lock_guard<std::mutex> lock (mutex);
    external_sample_rate = sample_rate;
    have_external_sample_rate = true;
    set_max_buffer_size (max_buffer_size_);
    submodels[active_index.load()].model->reset (sample_rate, max_buffer_size_);
}

void ContainerModel::set_prewarm_on_reset (bool prewarm)
{
    // The base call records the flag on the container itself, where the getter and
    // copy_metadata_to read it. Every submodel gets it too, since a later size change may reset
    // any of them.
    DSP::set_prewarm_on_reset (prewarm);
    for (auto& submodel : submodels)
        submodel.model->set_prewarm_on_reset (prewarm);
}

std::unique_ptr<DSP> ContainerModel::clone_sharing_weights() const
{
    std::vector<Submodel> clones;
    for (const auto& submodel : submodels)
    {
        auto clone = submodel.model->clone_sharing_weights();
        if (clone == nullptr)
            return nullptr;
        clones.push_back ({ submodel.max_value, std::move (clone) });
    }
    auto container = std::make_unique<ContainerModel> (std::move (clones), expected_sample_rate);
    // The constructor selects the last submodel, so the current choice is carried over; the clones
    // keep the same order, which keeps the index valid.
    container->active_index.store (active_index.load());
    copy_metadata_to (*container);
    return container;
}

bool ContainerModel::remember_rest_state() { return submodels[active_index.load()].model->remember_rest_state(); }

void ContainerModel::return_to_rest_state() { submodels[active_index.load()].model->return_to_rest_state(); }

// Selects the first submodel whose max_value is strictly above the size. With limits 0.3, 0.6 and
// 1.0, size 0.2 gives index 0, size 0.3 gives index 1, and size 1.0 matches none and keeps the
// preset last index, 2.
void ContainerModel::set_slimmable_size (double size)
{
    size_t chosen = submodels.size() - 1;
    for (size_t i = 0; i < submodels.size(); ++i)
        if (submodels[i].max_value > size)
        {
            chosen = i;
            break;
        }

    if (chosen == active_index.load())
        return;

    std::lock_guard<std::mutex> lock (mutex);
    // Checked again under the lock, since another thread may have made the same switch while this
    // one waited.
    if (chosen == active_index.load())
        return;
    const double rate = have_external_sample_rate ? external_sample_rate : expected_sample_rate;
    // The reset must finish before the index is stored: process reads the index without the lock
    // and would otherwise run a submodel that is not yet sized. Until the store, the previous
    // submodel stays active.
    submodels[chosen].model->reset (rate, max_buffer_size);
    active_index.store (chosen);
}

std::vector<double> ContainerModel::size_breakpoints()
{
    std::vector<double> breakpoints;
    // Leaves out the last limit, because no larger submodel follows it: limits 0.3, 0.6 and 1.0
    // give breakpoints 0.3 and 0.6.
    for (size_t i = 0; i + 1 < submodels.size(); ++i)
        breakpoints.push_back (submodels[i].max_value);
    return breakpoints;
}

// The weights argument is ignored, as each submodel entry holds a full model with its own weights.
std::unique_ptr<DSP> ContainerConfig::create (std::vector<float>, double expected_sample_rate)
{
    const auto& list = json_access::field (config, "submodels");
    if (! list.is_array() || list.empty())
        throw std::runtime_error ("SlimmableContainer: 'submodels' must be a non-empty array");

    std::vector<Submodel> submodels;
    for (const auto& element : list)
    {
        Submodel submodel;
        submodel.max_value = json_access::number (element.at ("max_value"));
        // No prewarm argument is passed, so the submodel takes the thread's current default,
        // including one set by an outer load_dsp. Going through load_dsp also lets a container
        // hold another container.
        submodel.model = load_dsp (element.at ("model"));
        submodels.push_back (std::move (submodel));
    }
    return std::make_unique<ContainerModel> (std::move (submodels), expected_sample_rate);
}

std::unique_ptr<ModelConfig> parse_container_config (const nlohmann::json& config, double sample_rate)
{
    auto parsed = std::make_unique<ContainerConfig>();
    // Copies the JSON, so the parsed config does not depend on the lifetime of the caller's
    // document.
    parsed->config = config;
    parsed->sample_rate = sample_rate;
    return parsed;
}
} // namespace nam::container
