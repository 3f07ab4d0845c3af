/*
 * Turns activation names or JSON objects into activation objects and implements their arithmetic.
 * from_json produces an ActivationConfig in which parameters that were not given may stay unset;
 * get_activation fills in the defaults and returns either a shared instance from the registry or a
 * new object with its own parameters. The apply methods overwrite the buffer in place, one value
 * at a time. PReLU differs in that its slope also depends on a value's position, which is why it
 * has a matrix form and a check on the number of slopes.
 */
#include "nam/wavenet/activations.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace nam::activations
{
namespace
{
    // The float nearest to 0.01: the default slope of every leaky activation.
    constexpr float default_slope = 0.01f;
    constexpr float one_sixth = 0.16666667f;

    ActivationTanh tanh_instance;
    ActivationHardTanh hard_tanh_instance;
    ActivationFastTanh fast_tanh_instance;
    ActivationReLU relu_instance;
    ActivationLeakyReLU leaky_relu_instance (default_slope);
    ActivationSigmoid sigmoid_instance;
    ActivationSwish swish_instance;
    ActivationHardSwish hard_swish_instance;
    ActivationLeakyHardTanh leaky_hard_tanh_instance (-1.0f, 1.0f, default_slope, default_slope);
    ActivationPReLU prelu_instance (default_slope);
    ActivationSoftsign softsign_instance;

    using Registry = std::map<std::string, std::shared_ptr<Activation>>;

    // Points at the instances above, which are shared by all callers that receive them. They must
    // stay declared before registry_filled, since variables of one source file that need dynamic
    // initialisation are initialised in order of declaration.
    Registry& activation_registry()
    {
        static Registry registry {
            { "Tanh", make_singleton_ptr (tanh_instance) },
            { "Hardtanh", make_singleton_ptr (hard_tanh_instance) },
            { "Fasttanh", make_singleton_ptr (fast_tanh_instance) },
            { "ReLU", make_singleton_ptr (relu_instance) },
            { "LeakyReLU", make_singleton_ptr (leaky_relu_instance) },
            { "Sigmoid", make_singleton_ptr (sigmoid_instance) },
            { "SiLU", make_singleton_ptr (swish_instance) },
            { "Hardswish", make_singleton_ptr (hard_swish_instance) },
            { "LeakyHardtanh", make_singleton_ptr (leaky_hard_tanh_instance) },
            { "PReLU", make_singleton_ptr (prelu_instance) },
            { "Softsign", make_singleton_ptr (softsign_instance) },
        };
        return registry;
    }

    // Filled when the library loads, like the instances it points at.
    const bool registry_filled = ! activation_registry().empty();

    const std::unordered_map<std::string, ActivationType>& type_names()
    {
        // Maps two spellings, "LeakyHardtanh" and "LeakyHardTanh", to the same type. The match is
        // case-sensitive, so other variants are unknown.
        static const std::unordered_map<std::string, ActivationType> names {
            { "Tanh", ActivationType::Tanh },
            { "Hardtanh", ActivationType::Hardtanh },
            { "Fasttanh", ActivationType::Fasttanh },
            { "ReLU", ActivationType::ReLU },
            { "LeakyReLU", ActivationType::LeakyReLU },
            { "PReLU", ActivationType::PReLU },
            { "Sigmoid", ActivationType::Sigmoid },
            { "SiLU", ActivationType::SiLU },
            { "Hardswish", ActivationType::Hardswish },
            { "LeakyHardtanh", ActivationType::LeakyHardtanh },
            { "LeakyHardTanh", ActivationType::LeakyHardtanh },
            { "Softsign", ActivationType::Softsign },
        };
        return names;
    }

    ActivationType type_from_name (const std::string& name)
    {
        const auto found = type_names().find (name);
        if (found == type_names().end())
            throw std::runtime_error ("Unknown activation type: " + name);
        return found->second;
    }

    // Throws std::out_of_range for a name that is not in the registry; each name get_activation
    // passes has an entry there.
    std::shared_ptr<Activation> registered (const char* name) { return activation_registry().at (name); }

    // For a large negative x the exponential overflows to infinity and the quotient becomes 0, so
    // the result stays within 0 and 1.
    float sigmoid (float x) { return 1.0f / (1.0f + std::exp (-x)); }

    // Used both when JSON is parsed and when an ActivationPReLU is constructed, so a list that did
    // not come from JSON is checked too. An empty list would make the modulo divide by zero.
    std::vector<float> checked_slopes (std::vector<float> slopes)
    {
        // A PReLU picks its slope by position modulo the slope count.
        if (slopes.empty())
            throw std::invalid_argument ("PReLU: negative_slopes must not be empty");
        return slopes;
    }
} // namespace

void ActivationTanh::apply (float* data, long count)
{
    for (long i = 0; i < count; ++i)
        data[i] = std::tanh (data[i]);
}

void ActivationHardTanh::apply (float* data, long count)
{
    for (long i = 0; i < count; ++i)
        data[i] = std::min (1.0f, std::max (-1.0f, data[i]));
}

ActivationLeakyHardTanh::ActivationLeakyHardTanh (float min_val_, float max_val_, float min_slope_, float max_slope_)
    : min_val (min_val_), max_val (max_val_), min_slope (min_slope_), max_slope (max_slope_)
{
}

// Values between the limits are left untouched. Outside them the line continues from the limit
// with a small slope, so there is no jump: with the defaults, 3 becomes 1 + (3 - 1) * 0.01 = 1.02.
void ActivationLeakyHardTanh::apply (float* data, long count)
{
    for (long i = 0; i < count; ++i)
    {
        const float x = data[i];
        if (x < min_val)
            data[i] = min_val + (x - min_val) * min_slope;
        else if (x > max_val)
            data[i] = max_val + (x - max_val) * max_slope;
    }
}

// A quotient of polynomials in place of the exponential functions. Only the leading x carries the
// sign, so the curve is odd and 0 maps to 0. The denominator is at least 2.4450665, so it cannot
// be zero. The result is not limited to 1: for large x it approaches 0.82122666 / 0.8146427, about
// 1.008.
float ActivationFastTanh::fast_tanh (float x)
{
    const float a = std::fabs (x);
    const float s = x * x;
    return x * ((0.82122666f * a + 0.89322984f) * s + (2.4555075f * a + 2.4555075f))
           / (std::fabs (x + 0.8146427f * x * a) * (s + 2.4450665f) + 2.4450665f);
}

void ActivationFastTanh::apply (float* data, long count)
{
    for (long i = 0; i < count; ++i)
        data[i] = fast_tanh (data[i]);
}

void ActivationReLU::apply (float* data, long count)
{
    for (long i = 0; i < count; ++i)
        data[i] = data[i] > 0.0f ? data[i] : 0.0f;
}

void ActivationSigmoid::apply (float* data, long count)
{
    for (long i = 0; i < count; ++i)
        data[i] = sigmoid (data[i]);
}

void ActivationSwish::apply (float* data, long count)
{
    // The sigmoid is computed from the old value before the product overwrites it.
    for (long i = 0; i < count; ++i)
        data[i] = sigmoid (data[i]) * data[i];
}

void ActivationHardSwish::apply (float* data, long count)
{
    for (long i = 0; i < count; ++i)
    {
        const float x = data[i];
        // Computes x * clip (x + 3, 0, 6) / 6, with the division done as a multiplication. The
        // result is 0 up to x = -3 and about x from 3 on; between them x = 1 gives 4 * 1 / 6,
        // about 0.667.
        const float t = x + 3.0f;
        const float clipped = t < 0.0f ? 0.0f : std::min (6.0f, t);
        data[i] = (clipped * x) * one_sixth;
    }
}

void ActivationSoftsign::apply (float* data, long count)
{
    // The denominator is at least 1, so no input divides by zero; 3 becomes 3 / 4 = 0.75.
    for (long i = 0; i < count; ++i)
        data[i] = data[i] / (std::fabs (data[i]) + 1.0f);
}

ActivationLeakyReLU::ActivationLeakyReLU (float negative_slope_) : negative_slope (negative_slope_) {}

void ActivationLeakyReLU::apply (float* data, long count)
{
    for (long i = 0; i < count; ++i)
        data[i] = data[i] > 0.0f ? data[i] : data[i] * negative_slope;
}

ActivationPReLU::ActivationPReLU (float negative_slope) : negative_slopes { negative_slope } {}

ActivationPReLU::ActivationPReLU (const std::vector<float>& slopes) : negative_slopes (checked_slopes (slopes)) {}

// Chooses the slope by position in the flat buffer, with no knowledge of rows. For column-major
// data this equals one slope per row only if the number of rows is a multiple of the slope count.
// With 2 slopes and 3 rows, the first value of the second column is at position 3 and gets slope
// 1, where the matrix form uses slope 0.
void ActivationPReLU::apply (float* data, long count)
{
    const long slope_count = static_cast<long> (negative_slopes.size());
    // The negated test also sends zero and NaN through the multiplication; with a finite slope
    // zero stays zero, and NaN stays NaN.
    for (long i = 0; i < count; ++i)
        if (! (data[i] > 0.0f))
            data[i] *= negative_slopes[static_cast<size_t> (i % slope_count)];
}

// Chooses the slope by row, so a channel keeps its slope in every column. With 3 slopes, row 3
// wraps round to slope 0; check_slopes_cover_rows refuses lists that short.
void ActivationPReLU::apply (Eigen::MatrixXf& matrix)
{
    const long slope_count = static_cast<long> (negative_slopes.size());
    for (long column = 0; column < matrix.cols(); ++column)
        for (long row = 0; row < matrix.rows(); ++row)
        {
            float& x = matrix (row, column);
            if (! (x > 0.0f))
                x *= negative_slopes[static_cast<size_t> (row % slope_count)];
        }
}

ActivationConfig ActivationConfig::of_type (ActivationType type)
{
    ActivationConfig config;
    config.type = type;
    return config;
}

ActivationConfig ActivationConfig::from_json (const nlohmann::json& j)
{
    // A bare name carries no parameters, so the optional fields stay unset and get_activation
    // applies the defaults.
    if (j.is_string())
        return of_type (type_from_name (j.get<std::string>()));

    if (! j.is_object())
        throw std::runtime_error ("Invalid activation config: expected string or object");

    if (! j.contains ("type"))
        throw std::runtime_error ("Invalid activation config: object has no 'type'");

    auto config = of_type (type_from_name (j.at ("type").get<std::string>()));
    // Only these three types read parameters; extra keys on another type are ignored.
    switch (config.type)
    {
        case ActivationType::LeakyReLU:
            config.negative_slope = j.value ("negative_slope", 0.01f);
            break;
        case ActivationType::LeakyHardtanh:
            config.min_val = j.value ("min_val", -1.0f);
            config.max_val = j.value ("max_val", 1.0f);
            config.min_slope = j.value ("min_slope", 0.01f);
            config.max_slope = j.value ("max_slope", 0.01f);
            break;
        case ActivationType::PReLU:
            // A single "negative_slope" takes precedence when both keys are present. With neither
            // key both fields stay unset, and get_activation uses one default slope.
            if (j.contains ("negative_slope"))
                config.negative_slope = j.at ("negative_slope").get<float>();
            else if (j.contains ("negative_slopes"))
                config.negative_slopes = checked_slopes (j.at ("negative_slopes").get<std::vector<float>>());
            break;
        default:
            break;
    }
    return config;
}

// Types without parameters return the registered instance, so callers share one object and must
// not change it for their own use. Types given parameters get a new object.
std::shared_ptr<Activation> get_activation (const ActivationConfig& config)
{
    switch (config.type)
    {
        case ActivationType::Tanh: return registered ("Tanh");
        case ActivationType::Hardtanh: return registered ("Hardtanh");
        case ActivationType::Fasttanh: return registered ("Fasttanh");
        case ActivationType::ReLU: return registered ("ReLU");
        case ActivationType::Sigmoid: return registered ("Sigmoid");
        case ActivationType::SiLU: return registered ("SiLU");
        case ActivationType::Hardswish: return registered ("Hardswish");
        case ActivationType::Softsign: return registered ("Softsign");
        case ActivationType::LeakyReLU:
            // Set whenever the configuration came from a JSON object, which fills in the default
            // itself. A bare name leaves it unset and gets the shared instance.
            if (config.negative_slope)
                return std::make_shared<ActivationLeakyReLU> (*config.negative_slope);
            return registered ("LeakyReLU");
        case ActivationType::LeakyHardtanh:
            // Creates a new object even when all four values are defaults; each missing value is
            // replaced on its own.
            return std::make_shared<ActivationLeakyHardTanh> (config.min_val.value_or (-1.0f),
                                                              config.max_val.value_or (1.0f),
                                                              config.min_slope.value_or (default_slope),
                                                              config.max_slope.value_or (default_slope));
        case ActivationType::PReLU:
            // The list takes precedence over the single slope if a configuration built in code
            // sets both.
            if (config.negative_slopes)
                return std::make_shared<ActivationPReLU> (*config.negative_slopes);
            return std::make_shared<ActivationPReLU> (config.negative_slope.value_or (default_slope));
    }
    // Reached only by a type value that has no case above.
    throw std::runtime_error ("Unknown activation type");
}

// Makes sure that no two rows share a slope by wrapping round. A single slope is meant for all
// rows and always passes; 2 slopes for 4 rows throw, while 6 for 4 pass and the last two go unused
// in the matrix form. `where` begins the message, so the caller can name the place.
void check_slopes_cover_rows (const ActivationConfig& config, int rows, const std::string& where)
{
    if (config.type != ActivationType::PReLU || ! config.negative_slopes)
        return;
    const auto count = static_cast<int> (config.negative_slopes->size());
    if (count != 1 && count < rows)
        throw std::invalid_argument (where + ": PReLU has " + std::to_string (count) + " negative_slopes for "
                                     + std::to_string (rows) + " channels");
}
} // namespace nam::activations
