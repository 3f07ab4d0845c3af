/*
 * Checks each embedded model twice, first as plain JSON and then as a loaded DSP object. The
 * structure test parses the bytes and compares the fields with a table of expected shapes; the
 * load test hands the same parsed JSON to nam::load_dsp and switches the container between its
 * widths. Both tests index that table by submodel position, so its rows must keep the order of the
 * submodels in the file.
 */
#include "resources/EmbeddedModels.h"

#include "nam/a2/a2_fast.h"
#include "nam/a2/a2_fast_shape.h"
#include "nam/loading/container.h"
#include "nam/get_dsp.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vector>

namespace
{
using nlohmann::json;
using zarvek::test::EmbeddedModel;
namespace a2 = nam::wavenet::a2_fast;

/** One submodel of every embedded file: its width bound, channels, weights and the
    prewarm length of the fast model (the general WaveNet would need one frame more). */
struct SubmodelShape
{
    double maxValue;
    int channels;
    size_t weights;
};

constexpr SubmodelShape submodelShapes[] { { 0.5, 3, 1871 }, { 1.0, 8, 12146 } };

// The rate is compared exactly, and any rate other than 48000 gets the longer prewarm, just as the
// structure test then expects the doubled dilations.
int fastPrewarm (double rate) { return rate == 48000.0 ? 6346 : 12648; }

// Both ends of the text are passed, so parsing needs no terminating zero; malformed text throws
// and fails the calling test.
json parse (const EmbeddedModel& model) { return json::parse (model.data, model.data + model.size); }

class EmbeddedModelFile : public testing::TestWithParam<EmbeddedModel>
{
};

TEST_P (EmbeddedModelFile, HasTheShippedStructure)
{
    const auto& model = GetParam();
    // Must stop the test on an empty model, since the next check reads the byte at size - 1.
    ASSERT_GT (model.size, 0);
    EXPECT_NE (model.data[model.size - 1], '\0') << "the size must exclude the terminating zero";
    const auto file = parse (model);

    EXPECT_EQ (file["version"], "0.7.0");
    EXPECT_EQ (file["architecture"], "SlimmableContainer");
    EXPECT_EQ (file["sample_rate"].get<double>(), model.sampleRate);
    EXPECT_TRUE (file["weights"].empty());
    const auto& metadata = file["metadata"];
    for (const char* key : { "year", "month", "day", "hour", "minute", "second" })
        EXPECT_TRUE (metadata["date"][key].is_number_integer()) << key;
    EXPECT_TRUE (metadata["loudness"].is_number());
    EXPECT_TRUE (metadata["gain"].is_number());

    const auto& submodels = file["config"]["submodels"];
    // Stops on a count mismatch because the loop uses one index for both the file's submodels and
    // the table.
    ASSERT_EQ (submodels.size(), std::size (submodelShapes));
    const auto& dilations = model.sampleRate == 48000.0 ? a2::a2_dilations_base : a2::a2_dilations_doubled;
    for (size_t i = 0; i < submodels.size(); ++i)
    {
        const auto& shape = submodelShapes[i];
        const auto& submodel = submodels[i]["model"];
        EXPECT_EQ (submodels[i]["max_value"].get<double>(), shape.maxValue);
        EXPECT_EQ (submodel["version"], "0.7.0");
        EXPECT_EQ (submodel["architecture"], "WaveNet");
        EXPECT_EQ (submodel["sample_rate"].get<double>(), model.sampleRate);
        EXPECT_TRUE (submodel["metadata"].is_object());
        EXPECT_EQ (submodel["weights"].size(), shape.weights);

        int channels = 0;
        EXPECT_TRUE (a2::matches_a2_shape (submodel["config"], &channels));
        EXPECT_EQ (channels, shape.channels);
        EXPECT_EQ (submodel["config"]["layers"][0]["dilations"].get<std::vector<int>>(),
                   std::vector<int> (dilations.begin(), dilations.end()));
    }
}

TEST_P (EmbeddedModelFile, LoadsAsAContainerOfTheFastModels)
{
    const auto& model = GetParam();
    auto dsp = nam::load_dsp (parse (model), false);
    auto* container = dynamic_cast<nam::container::ContainerModel*> (dsp.get());
    ASSERT_NE (container, nullptr);
    EXPECT_EQ (container->get_expected_sample_rate(), model.sampleRate);
    EXPECT_TRUE (container->has_loudness);
    ASSERT_EQ (container->get_submodels().size(), std::size (submodelShapes));

    for (size_t i = 0; i < std::size (submodelShapes); ++i)
    {
        // 0.0 must select the submodel at index 0, bound 0.5, and 1.0 the one at index 1. The
        // prewarm check below asks the container, not the submodel, so it relies on this switch.
        container->set_slimmable_size (i == 0 ? 0.0 : 1.0);
        ASSERT_EQ (container->get_active_index(), i);
        const auto& active = *container->get_submodels()[i].model;
        EXPECT_EQ (a2::fast_model_channels (active), submodelShapes[i].channels);
        EXPECT_EQ (active.get_expected_sample_rate(), model.sampleRate);
        EXPECT_EQ (container->prewarm_samples(), fastPrewarm (model.sampleRate));
    }
}

INSTANTIATE_TEST_SUITE_P (Resources, EmbeddedModelFile, testing::ValuesIn (zarvek::test::embeddedModels()), zarvek::test::embeddedModelName);
} // namespace
