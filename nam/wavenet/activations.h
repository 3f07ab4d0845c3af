#pragma once

#include <Eigen/Dense>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace nam::activations
{
/** An element-wise nonlinearity applied in place to float buffers. */
class Activation
{
public:
    virtual ~Activation() = default;

    /** Transforms `count` consecutive floats. */
    virtual void apply (float* data, long count) = 0;
    /** A view that covers whole columns of a column-major matrix, treated as one run. */
    virtual void apply (Eigen::Ref<Eigen::MatrixXf> view) { apply (view.data(), static_cast<long> (view.size())); }
    /** A whole matrix, rows being channels. */
    virtual void apply (Eigen::MatrixXf& matrix) { apply (matrix.data(), static_cast<long> (matrix.size())); }
};

class ActivationTanh : public Activation
{
public:
    using Activation::apply;
    void apply (float* data, long count) override;
};

class ActivationHardTanh : public Activation
{
public:
    using Activation::apply;
    void apply (float* data, long count) override;
};

class ActivationLeakyHardTanh : public Activation
{
public:
    ActivationLeakyHardTanh (float min_val, float max_val, float min_slope, float max_slope);
    using Activation::apply;
    void apply (float* data, long count) override;

    float min_val, max_val, min_slope, max_slope;
};

class ActivationFastTanh : public Activation
{
public:
    using Activation::apply;
    void apply (float* data, long count) override;
    static float fast_tanh (float x);
};

class ActivationReLU : public Activation
{
public:
    using Activation::apply;
    void apply (float* data, long count) override;
};

class ActivationSigmoid : public Activation
{
public:
    using Activation::apply;
    void apply (float* data, long count) override;
};

class ActivationSwish : public Activation
{
public:
    using Activation::apply;
    void apply (float* data, long count) override;
};

class ActivationHardSwish : public Activation
{
public:
    using Activation::apply;
    void apply (float* data, long count) override;
};

class ActivationSoftsign : public Activation
{
public:
    using Activation::apply;
    void apply (float* data, long count) override;
};

class ActivationLeakyReLU : public Activation
{
public:
    explicit ActivationLeakyReLU (float negative_slope);
    using Activation::apply;
    void apply (float* data, long count) override;

    float negative_slope;
};

class ActivationPReLU : public Activation
{
public:
    explicit ActivationPReLU (float negative_slope);
    explicit ActivationPReLU (const std::vector<float>& negative_slopes);
    using Activation::apply;
    /** Position i takes slope i mod count. */
    void apply (float* data, long count) override;
    /** Row r takes slope r; a single slope serves every row. */
    void apply (Eigen::MatrixXf& matrix) override;

    std::vector<float> negative_slopes;
};

enum class ActivationType
{
    Tanh = 0,
    Hardtanh = 1,
    Fasttanh = 2,
    ReLU = 3,
    LeakyReLU = 4,
    PReLU = 5,
    Sigmoid = 6,
    SiLU = 7,
    Hardswish = 8,
    LeakyHardtanh = 9,
    Softsign = 10
};

/** One activation as a model file describes it. */
struct ActivationConfig
{
    ActivationType type = ActivationType::Tanh;
    std::optional<float> negative_slope;
    std::optional<std::vector<float>> negative_slopes;
    std::optional<float> min_val;
    std::optional<float> max_val;
    std::optional<float> min_slope;
    std::optional<float> max_slope;

    static ActivationConfig from_json (const nlohmann::json& j);
    static ActivationConfig of_type (ActivationType type);
};

std::shared_ptr<Activation> get_activation (const ActivationConfig& config);

/** Throws unless a PReLU of `config` has a slope for every one of `rows` channels
    (a single slope serves all); other types always pass. `where` opens the message. */
void check_slopes_cover_rows (const ActivationConfig& config, int rows, const std::string& where);

/** Wraps a static instance in a shared pointer that never frees it. */
template <typename T>
std::shared_ptr<Activation> make_singleton_ptr (T& instance)
{
    return std::shared_ptr<Activation> (&instance, [] (Activation*) {});
}
} // namespace nam::activations
