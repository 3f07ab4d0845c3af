#pragma once

#include "nam/dsp.h"
#include "nam/model_config.h"
#include "nam/slimmable/slimmable.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace nam::container
{
struct Submodel
{
    double max_value = 0.0;
    std::unique_ptr<DSP> model;
};

/** Several complete models of different sizes; exactly one, chosen by size, does the work. */
class ContainerModel : public DSP, public SlimmableModel
{
public:
    ContainerModel (std::vector<Submodel> submodels, double expected_sample_rate);

    void prewarm() override;
    void process (float** input, float** output, int num_frames) override;
    int prewarm_samples() override;
    void reset (double sample_rate, int max_buffer_size) override;
    void set_prewarm_on_reset (bool prewarm) override;
    /** Clones every submodel; null when one of them cannot share its weights. */
    std::unique_ptr<DSP> clone_sharing_weights() const override;
    /** The submodel chosen by size: the one that does the work. */
    bool remember_rest_state() override;
    void return_to_rest_state() override;

    void set_slimmable_size (double size) override;
    std::vector<double> size_breakpoints() override;

    size_t get_active_index() const { return active_index.load(); }
    const std::vector<Submodel>& get_submodels() const { return submodels; }

private:
    std::vector<Submodel> submodels;
    std::atomic<size_t> active_index;
    std::mutex mutex;
};

/** The parsed form of a "SlimmableContainer" file. */
struct ContainerConfig : public ModelConfig
{
    nlohmann::json config;
    double sample_rate = -1.0;

    std::unique_ptr<DSP> create (std::vector<float> weights, double expected_sample_rate) override;
};

/** The parser registered under "SlimmableContainer"; checks nothing. */
std::unique_ptr<ModelConfig> parse_container_config (const nlohmann::json& config, double sample_rate);
} // namespace nam::container
