/*
 * Loads small model files and checks which of three network implementations the loader returns for
 * each layer configuration. roadOf sorts a file by inspecting the loaded object, and the second
 * test asks is_slimmable_config directly which configurations count as slimmable and which it
 * refuses.
 */
#include "nam/a2/a2_fast.h"
#include "nam/get_dsp.h"
#include "nam/slimmable/slimmable_wavenet.h"
#include "nam/wavenet/wavenet.h"
#include "nam/loading/wavenet_parser.h"

#include "support/nam/ModelFiles.h"

#include <gtest/gtest.h>

namespace
{
using namespace zarvek::test;

enum class Road
{
    slimmable,
    fast,
    general
};

// The slimmable cast is tried first, then the fast network's channel count, where zero means the
// model is not that network. What remains must cast to WaveNet; EXPECT_NE records a failure there
// without stopping, so general is still returned.
Road roadOf (const json& file)
{
    const auto model = nam::load_dsp (file);
    if (dynamic_cast<const nam::slimmable_wavenet::SlimmableWavenet*> (model.get()) != nullptr)
        return Road::slimmable;
    if (nam::wavenet::a2_fast::fast_model_channels (*model) != 0)
        return Road::fast;
    EXPECT_NE (dynamic_cast<const nam::wavenet::WaveNet*> (model.get()), nullptr);
    return Road::general;
}

TEST (WaveNetParser, SendsEachConfigurationDownItsRoad)
{
    auto slimmable = a2ModelFile (3, 48000.0, 1);
    slimmable["config"]["layers"][0]["slimmable"] = { { "method", "slice_channels_uniform" } };
    auto emptyMethod = a2ModelFile (3, 48000.0, 1);
    // An empty method name does not make the array slimmable, yet the entry is enough to keep the
    // file off the fast road.
    emptyMethod["config"]["layers"][0]["slimmable"] = { { "method", "" } };
    auto oneActivation = a2ModelFile (3, 48000.0, 1);
    oneActivation["config"]["layers"][0]["activation"] = { { "type", "LeakyReLU" }, { "negative_slope", 0.01 } };

    EXPECT_EQ (roadOf (a2ModelFile (3, 48000.0, 1)), Road::fast);
    EXPECT_EQ (roadOf (slimmable), Road::slimmable);
    EXPECT_EQ (roadOf (emptyMethod), Road::general);
    EXPECT_EQ (roadOf (oneActivation), Road::general);
}

TEST (WaveNetParser, SlimmingMethods)
{
    auto config = wavenetConfig ({ smallLayerArray (1, 2, { 1 }, 1, 2), smallLayerArray (2, 2, { 1 }, 1, 1) });
    EXPECT_FALSE (nam::wavenet::is_slimmable_config (config));
    EXPECT_FALSE (nam::wavenet::is_slimmable_config (json::array()));

    config["layers"][1]["slimmable"] = { { "method", "prune" } };
    try
    {
        nam::wavenet::is_slimmable_config (config);
        FAIL();
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ (error.what(), "SlimmableWavenet: unsupported slimmable method 'prune'");
    }

    // The second array still holds 'prune', which threw a moment ago, so a scan that went on past
    // the first match would throw again.
    config["layers"][0]["slimmable"] = { { "method", "slice_channels_uniform" } };
    EXPECT_TRUE (nam::wavenet::is_slimmable_config (config)) << "an earlier array already named the method";
    config["layers"][0]["slimmable"] = "slice_channels_uniform";
    EXPECT_THROW (nam::wavenet::is_slimmable_config (config), std::runtime_error) << "a string is not a slimmable object";
}
} // namespace
