#pragma once

#include "nam/dsp.h"
#include "nam/model_config.h"
#include "nam/slimmable/slimmable.h"
#include "nam/wavenet/wavenet_params.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <vector>

namespace nam::slimmable_wavenet
{
constexpr const char* slice_channels_uniform = "slice_channels_uniform";

/** One trained WaveNet that runs with fewer channels by keeping the leading channels of
    every weight block. A size change builds the narrower network on the caller's thread
    and stages it; the next `process` adopts it with one atomic exchange and hands the
    network it replaced back for the caller's thread to free. */
class SlimmableWavenet : public DSP, public SlimmableModel
{
public:
    struct StagedSlimModel
    {
        std::unique_ptr<DSP> model;
        std::vector<int> widths;
        StagedSlimModel* next_retired = nullptr;
    };

    SlimmableWavenet (std::vector<wavenet::LayerArrayParams> layer_array_params,
                      std::vector<std::vector<int>> per_array_allowed_channels,
                      int in_channels,
                      float head_scale,
                      bool with_head,
                      nlohmann::json condition_dsp_config,
                      std::vector<float> weights,
                      double expected_sample_rate);
    ~SlimmableWavenet() override;

    void prewarm() override;
    void process (float** input, float** output, int num_frames) override;
    void reset (double sample_rate, int max_buffer_size) override;
    void set_prewarm_on_reset (bool prewarm) override;

    /** Sizes below 0 and NaN are refused: they name no channel count. */
    void set_slimmable_size (double size) override;
    std::vector<double> size_breakpoints() override;

    const std::vector<int>& get_active_widths() const { return active_widths; }
    bool has_staged_model() const { return staged_model.load() != nullptr; }

private:
    std::unique_ptr<DSP> build_model (const std::vector<int>& widths) const;
    void stage_widths (const std::vector<int>& widths);
    std::vector<float> slice_weights (const std::vector<int>& widths) const;
    std::vector<wavenet::LayerArrayParams> slice_layer_array_params (const std::vector<int>& widths) const;
    std::vector<int> full_widths() const;
    void free_retired();

    std::vector<wavenet::LayerArrayParams> layer_array_params;
    std::vector<std::vector<int>> per_array_allowed_channels;
    float head_scale;
    bool with_head;
    nlohmann::json condition_dsp_config;
    std::vector<float> weights;
    std::unique_ptr<DSP> active_model;
    // Owned by whoever takes it out: the audio thread by exchange, or the next stage.
    std::atomic<StagedSlimModel*> staged_model { nullptr };
    // Replaced networks, pushed by the audio thread (which must not free them) and freed
    // by the next stage, reset or the destructor.
    std::atomic<StagedSlimModel*> retired { nullptr };
    std::vector<int> active_widths;
    // What the last stage published; read and written only by the staging thread.
    std::vector<int> published_widths;
    int last_max_buffer_size = 0;
    double last_sample_rate = 0.0;
};

struct SlimmableWavenetConfig : public ModelConfig
{
    nlohmann::json config;
    double sample_rate = -1.0;

    std::unique_ptr<DSP> create (std::vector<float> weights, double expected_sample_rate) override;
};

std::unique_ptr<ModelConfig> parse_slimmable_wavenet_config (const nlohmann::json& config, double sample_rate);
} // namespace nam::slimmable_wavenet
