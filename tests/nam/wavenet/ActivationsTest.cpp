/*
 * Turns JSON descriptions into activation objects and checks the values they compute, the
 * instances they share and the input they refuse. The usual path is ActivationConfig::from_json,
 * then get_activation, then apply, which overwrites its buffer; some tests stop after the first
 * step or build a PReLU directly. Errors come in three kinds, and the tests tell them apart:
 * runtime_error for unknown or malformed descriptions, invalid_argument for slope lists that do
 * not fit, and the JSON library's type_error for values of the wrong type.
 */
#include "nam/wavenet/activations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace nam::activations;
using nlohmann::json;

// x is a copy, so apply can treat it as a buffer of one sample and overwrite it.
float applyTo (const json& config, float x)
{
    auto activation = get_activation (ActivationConfig::from_json (config));
    activation->apply (&x, 1);
    return x;
}

TEST (Activations, EachTypeComputesItsFormula)
{
    struct Case
    {
        json config;
        float x;
        float expected;
    };
    const float sigmoidOfOne = 1.0f / (1.0f + std::exp (-1.0f));
    // A bare name uses the default parameters. LeakyHardtanh keeps a slope of 0.01 outside its
    // limits, so 3 gives 1 + 0.01 * 2 = 1.02, and with max_val 2 it gives 2.01. Hardswish is x *
    // (x + 3) / 6 between its flat and linear parts, so 1 gives 4 / 6. ReLU maps NaN to 0. In the
    // last case negative_slope takes precedence over the list, giving -0.2 and not -0.1.
    const std::vector<Case> cases {
        { "Tanh", 0.5f, std::tanh (0.5f) },
        { "Hardtanh", 2.0f, 1.0f },
        { "Hardtanh", -0.3f, -0.3f },
        { "ReLU", -2.0f, 0.0f },
        { "ReLU", std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { "Sigmoid", 1.0f, sigmoidOfOne },
        { "SiLU", 1.0f, sigmoidOfOne },
        { "Hardswish", 1.0f, 4.0f * 0.16666667f },
        { "Hardswish", -4.0f, 0.0f },
        { "Hardswish", 5.0f, 5.0f },
        { "Softsign", 1.0f, 0.5f },
        { "LeakyReLU", -2.0f, -0.02f },
        { { { "type", "LeakyReLU" }, { "negative_slope", 0.2 } }, -1.0f, -0.2f },
        { "LeakyHardtanh", 3.0f, 1.02f },
        { { { "type", "LeakyHardtanh" }, { "max_val", 2 } }, 3.0f, 2.01f },
        { { { "type", "LeakyHardtanh" }, { "max_val", 2 } }, -3.0f, -1.02f },
        { "PReLU", -1.0f, -0.01f },
        { { { "type", "PReLU" }, { "negative_slope", 0.2 }, { "negative_slopes", { 0.1, 0.3 } } }, -1.0f, -0.2f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (applyTo (c.config, c.x), c.expected) << c.config << " at " << c.x;
}

TEST (Activations, FastTanhIsOddAndNearTanh)
{
    EXPECT_EQ (ActivationFastTanh::fast_tanh (0.0f), 0.0f);
    // The exact tanh of 1 is about 0.76159, which lies outside this tolerance, so the check pins
    // the approximation itself.
    EXPECT_NEAR (ActivationFastTanh::fast_tanh (1.0f), 0.7618f, 1e-4f);
    for (const float x : { 0.1f, 0.7f, 2.5f, 10.0f })
        EXPECT_EQ (ActivationFastTanh::fast_tanh (-x), -ActivationFastTanh::fast_tanh (x));
}

TEST (Activations, NamesAreCaseSensitiveWithTwoSpellingsOfLeakyHardtanh)
{
    EXPECT_EQ (ActivationConfig::from_json ("LeakyHardTanh").type, ActivationType::LeakyHardtanh);
    EXPECT_EQ (ActivationConfig::from_json ("LeakyHardtanh").type, ActivationType::LeakyHardtanh);
    try
    {
        ActivationConfig::from_json ("leakyrelu");
        FAIL();
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ (error.what(), "Unknown activation type: leakyrelu");
    }
    // The last entry, json(), is a JSON null.
    for (const json& invalid : { json (1), json::array(), json (true), json() })
    {
        try
        {
            ActivationConfig::from_json (invalid);
            FAIL() << invalid;
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ (error.what(), "Invalid activation config: expected string or object");
        }
    }
    // An object without a type must raise runtime_error; the JSON library's own exceptions do not
    // derive from it and would fail this check.
    EXPECT_THROW (ActivationConfig::from_json (json { { "negative_slope", 1 } }), std::runtime_error);
}

TEST (Activations, ParameterlessTypesShareOneInstance)
{
    const auto a = get_activation (ActivationConfig::from_json ("Tanh"));
    const auto b = get_activation (ActivationConfig::from_json (json { { "type", "Tanh" } }));
    EXPECT_EQ (a.get(), b.get());

    // The string form of LeakyReLU shares the registry's instance, the object form owns one.
    const auto shared = get_activation (ActivationConfig::from_json ("LeakyReLU"));
    const auto owned = get_activation (ActivationConfig::from_json (json { { "type", "LeakyReLU" } }));
    EXPECT_EQ (shared.get(), get_activation (ActivationConfig::from_json ("LeakyReLU")).get());
    EXPECT_NE (shared.get(), owned.get());
    // The object gave no slope, so the owned instance falls back to the default of 0.01.
    EXPECT_EQ (dynamic_cast<ActivationLeakyReLU&> (*owned).negative_slope, 0.01f);
}

TEST (Activations, PReLUPicksSlopesByPositionOrRow)
{
    ActivationPReLU prelu (std::vector<float> { 0.1f, 0.2f });
    // On a flat buffer the slopes repeat by position: samples 0 and 2 use 0.1 and sample 1 uses
    // 0.2. The positive sample passes unchanged.
    std::vector<float> flat { -1, -1, -1, 2 };
    prelu.apply (flat.data(), 4);
    EXPECT_EQ (flat, (std::vector<float> { -0.1f, -0.2f, -0.1f, 2.0f }));

    Eigen::MatrixXf matrix (2, 2);
    // Eigen's comma initializer fills row by row, so the rows are (-1, -2) and (-3, 4). Row 0 uses
    // slope 0.1 and row 1 uses 0.2, which turns -3 into -0.6.
    matrix << -1, -2, -3, 4;
    prelu.apply (matrix);
    EXPECT_FLOAT_EQ (matrix (0, 0), -0.1f);
    EXPECT_FLOAT_EQ (matrix (0, 1), -0.2f);
    EXPECT_FLOAT_EQ (matrix (1, 0), -0.6f);
    EXPECT_FLOAT_EQ (matrix (1, 1), 4.0f);

    // One slope serves every row rather than reading past the list.
    ActivationPReLU single (0.5f);
    Eigen::MatrixXf column = Eigen::MatrixXf::Constant (4, 1, -2.0f);
    single.apply (column);
    EXPECT_TRUE (column.isApproxToConstant (-1.0f));
}

TEST (Activations, PReLUSlopeListsMustNotBeEmptyOrShort)
{
    EXPECT_THROW (ActivationConfig::from_json (json { { "type", "PReLU" }, { "negative_slopes", json::array() } }), std::invalid_argument);
    EXPECT_THROW (ActivationPReLU (std::vector<float> {}), std::invalid_argument);

    // A list of several slopes needs at least one per row, so two cover 2 rows but not 3. A list
    // of one is exempt because its slope is used for all rows.
    const auto two = ActivationConfig::from_json (json { { "type", "PReLU" }, { "negative_slopes", { 0.1, 0.2 } } });
    EXPECT_NO_THROW (check_slopes_cover_rows (two, 2, "Layer"));
    EXPECT_THROW (check_slopes_cover_rows (two, 3, "Layer"), std::invalid_argument);
    const auto one = ActivationConfig::from_json (json { { "type", "PReLU" }, { "negative_slopes", { 0.1 } } });
    EXPECT_NO_THROW (check_slopes_cover_rows (one, 8, "Layer"));
}

TEST (Activations, WrongParameterTypesFailInTheJsonLibrary)
{
    EXPECT_THROW (ActivationConfig::from_json (json { { "type", "LeakyReLU" }, { "negative_slope", "steep" } }), nlohmann::json::type_error);
    EXPECT_THROW (ActivationConfig::from_json (json { { "type", "PReLU" }, { "negative_slopes", 0.1 } }), nlohmann::json::type_error);
    EXPECT_THROW (ActivationConfig::from_json (json { { "type", 3 } }), nlohmann::json::type_error);
}
} // namespace
