/*
 * Builds container files in memory, loads them with nam::load_dsp and checks validation, the
 * choice of submodel by size, resets, prewarming and cloning. Where sound matters, rendered
 * samples are compared for exact equality with a second model, so a wrong submodel or leftover
 * history shows up as a difference. tinyModel supplies the cheap submodels, told apart by their
 * seeds, and preampContainerFile the ones that run on the fast models.
 */
#include "nam/a2/a2_fast.h"
#include "nam/loading/container.h"
#include "nam/get_dsp.h"

#include "support/nam/ModelFiles.h"
#include "support/nam/Render.h"

#include <gtest/gtest.h>

namespace
{
using namespace zarvek::test;
using nam::container::ContainerModel;

/** A tiny WaveNet submodel; `seed` makes each distinguishable by its output. */
json tinyModel (std::optional<double> rate, unsigned seed, int inChannels = 1)
{
    // The input width appears in the layer array, its condition size and the top-level config. All
    // three come from the same argument, so that a two-input model is consistent in itself and it
    // is the container that refuses it.
    auto array = smallLayerArray (inChannels, 2, { 1 }, 2, 1);
    array["condition_size"] = inChannels;
    auto config = wavenetConfig ({ array });
    config["in_channels"] = inChannels;
    // The count has to follow the layout configured above, so a change to the array's shape needs
    // a change here. One input gives 2 + 10 + 2 + 6 + 3 + 1 = 24 weights, and two inputs give 28.
    const size_t weights = static_cast<size_t> (2 * inChannels) + (2 * 2 * 2 + 2) + 2 * inChannels + (2 * 2 + 2) + (2 + 1) + 1;
    return modelFile ("WaveNet", config, randomWeights (weights, seed, 0.5f), rate);
}

TEST (Container, ChecksItsSubmodels)
{
    const auto at48 = tinyModel (48000.0, 1);
    auto noSubmodels = containerFile ({}, 48000.0);
    // Limits must rise strictly, so 1.0 followed by 1.0 counts as unsorted. The last one may
    // exceed 1.0, as 2.0 does, but 0.99 is too low. Sample rates are compared only if both the
    // container and the submodel state one: a submodel without a rate loads, and so do 48000 and
    // 96000 side by side in a container without one.
    const std::vector<std::pair<json, std::string>> cases {
        { containerFile ({ { 1.0, at48 }, { 0.5, at48 } }, 48000.0), "ContainerModel: submodels must be sorted by ascending max_value" },
        { containerFile ({ { 1.0, at48 }, { 1.0, at48 } }, 48000.0), "ContainerModel: submodels must be sorted by ascending max_value" },
        { containerFile ({ { 0.5, at48 }, { 0.99, at48 } }, 48000.0), "ContainerModel: last submodel max_value must be >= 1.0" },
        { containerFile ({ { 1.0, tinyModel (96000.0, 1) } }, 48000.0), "ContainerModel: submodel sample rate mismatch (expected 48000, got 96000)" },
        { containerFile ({ { 1.0, tinyModel (std::nullopt, 1, 2) } }, std::nullopt),
          "ContainerModel: submodel 0 has 2 input and 1 output channels; a container needs 1 and 1" },
        { noSubmodels, "SlimmableContainer: 'submodels' must be a non-empty array" },
        { containerFile ({ { 1.0, at48 } }, 48000.0), "loaded" },
        { containerFile ({ { 0.5, at48 }, { 2.0, at48 } }, 48000.0), "loaded" },
        { containerFile ({ { 1.0, tinyModel (std::nullopt, 1) } }, 48000.0), "loaded" },
        { containerFile ({ { 0.5, at48 }, { 1.0, tinyModel (96000.0, 2) } }, std::nullopt), "loaded" },
    };
    for (const auto& [file, message] : cases)
        EXPECT_EQ (loadError (file), message);

    // Null, an object and an empty array all end in the same message, so a wrong type isn't
    // reported differently from an empty list.
    for (const json& submodels : { json(), json::object(), json::array() })
    {
        auto file = containerFile ({ { 1.0, at48 } }, 48000.0);
        file["config"]["submodels"] = submodels;
        EXPECT_EQ (loadError (file), "SlimmableContainer: 'submodels' must be a non-empty array") << submodels;
    }
    // Damage inside a single entry gets no container message. A missing key surfaces as the JSON
    // library's out_of_range and a text limit as its type_error.
    auto missingModel = containerFile ({ { 1.0, at48 } }, 48000.0);
    missingModel["config"]["submodels"][0].erase ("model");
    EXPECT_THROW (nam::load_dsp (missingModel), nlohmann::json::out_of_range);
    auto textMax = containerFile ({ { 1.0, at48 } }, 48000.0);
    textMax["config"]["submodels"][0]["max_value"] = "1";
    EXPECT_THROW (nam::load_dsp (textMax), nlohmann::json::type_error);
}

TEST (Container, SizeSelectsTheSubmodel)
{
    auto model = nam::load_dsp (containerFile ({ { 0.5, tinyModel (48000.0, 1) }, { 1.0, tinyModel (48000.0, 2) } }, 48000.0));
    auto& container = dynamic_cast<ContainerModel&> (*model);
    EXPECT_EQ (container.get_active_index(), 1u) << "a new container runs its largest submodel";
    EXPECT_EQ (container.size_breakpoints(), std::vector<double> { 0.5 });

    // The results fit one rule: take the first submodel whose limit is greater than the size,
    // otherwise the last. So 0.49 gives 0, while 0.5 already belongs to the next one. NaN compares
    // false with any limit and therefore ends on the last, as 7.0 does.
    const std::vector<std::pair<double, size_t>> cases { { 0.0, 0 }, { 0.49, 0 }, { 0.5, 1 }, { 1.0, 1 }, { 7.0, 1 }, { -3.0, 0 }, { std::nan (""), 1 } };
    for (const auto& [size, index] : cases)
    {
        container.set_slimmable_size (size);
        EXPECT_EQ (container.get_active_index(), index) << size;
    }

    // The last limit is no breakpoint, so a single submodel leaves the list empty and even size
    // 0.0 selects index 0.
    auto single = nam::load_dsp (containerFile ({ { 1.0, tinyModel (48000.0, 1) } }, 48000.0));
    auto& one = dynamic_cast<ContainerModel&> (*single);
    EXPECT_TRUE (one.size_breakpoints().empty());
    one.set_slimmable_size (0.0);
    EXPECT_EQ (one.get_active_index(), 0u);
}

TEST (Container, ProcessesThroughTheActiveSubmodelResetAtTheCurrentRate)
{
    const auto small = tinyModel (48000.0, 1), large = tinyModel (48000.0, 2);
    auto model = nam::load_dsp (containerFile ({ { 0.5, small }, { 1.0, large } }, 48000.0), false);
    auto& container = dynamic_cast<ContainerModel&> (*model);
    // The container and the reference models are loaded with prewarming off and reset with the
    // same rate and block size, which makes an exact comparison of samples fair.
    container.reset (48000.0, 32);
    const auto input = noise (100, 4, 0.5f);

    // Loads a new model on each call, so the expected output never carries history from an earlier
    // render.
    auto reference = [&] (const json& file)
    {
        auto alone = nam::load_dsp (file, false);
        alone->reset (48000.0, 32);
        return render (*alone, input, 32);
    };
    EXPECT_EQ (render (container, input, 32), reference (large));

    // The switch resets the newly chosen submodel, so it starts from silence.
    container.set_slimmable_size (0.0);
    EXPECT_EQ (render (container, input, 32), reference (small));

    // Asking for the active size again resets nothing: the history carries on.
    container.set_slimmable_size (0.2);
    // Size 0.2 is still below the 0.5 breakpoint, so the index stays 0. The input is the same as
    // before, which leaves the carried history as the cause of the difference.
    EXPECT_NE (render (container, input, 32), reference (small));
}

TEST (Container, PreampFilesRunOnTheFastModels)
{
    for (const double rate : { 48000.0, 96000.0 })
    {
        auto model = nam::load_dsp (preampContainerFile (rate, 9), false);
        auto& container = dynamic_cast<ContainerModel&> (*model);
        EXPECT_EQ (container.get_expected_sample_rate(), rate);
        container.set_slimmable_size (0.0);
        // The channel count tells which fast model is active: 3 at the smallest size and 8 at the
        // largest.
        EXPECT_EQ (nam::wavenet::a2_fast::fast_model_channels (*container.get_submodels()[container.get_active_index()].model), 3);
        container.set_slimmable_size (1.0);
        EXPECT_EQ (nam::wavenet::a2_fast::fast_model_channels (*container.get_submodels()[container.get_active_index()].model), 8);
        // At 96000 the expected value is 12648, not 2 * 6346 = 12692, so part of the prewarm
        // length doesn't scale with the rate. Neither number can be derived by just doubling or
        // halving the other.
        EXPECT_EQ (container.prewarm_samples(), rate > 48000.0 ? 12648 : 6346);
    }
}

TEST (Container, PrewarmFlagReachesEverySubmodel)
{
    // Loading without the second argument leaves prewarming on, so a false flag in a submodel can
    // only come from the setter called on the container.
    auto model = nam::load_dsp (preampContainerFile (48000.0, 3));
    auto& container = dynamic_cast<ContainerModel&> (*model);
    container.set_prewarm_on_reset (false);
    for (const auto& submodel : container.get_submodels())
        EXPECT_FALSE (submodel.model->get_prewarm_on_reset());
}
TEST (Container, ClonesItsSubmodelsOnlyWhenAllCanShare)
{
    auto model = nam::load_dsp (preampContainerFile (96000.0, 5), false);
    auto& container = dynamic_cast<ContainerModel&> (*model);
    // A new container runs its largest submodel, index 1 here. Choosing index 0 before cloning
    // shows that the clone takes over the selection and doesn't fall back to that default.
    container.set_slimmable_size (0.0);
    auto clone = container.clone_sharing_weights();
    ASSERT_NE (clone, nullptr);
    auto& cloned = dynamic_cast<ContainerModel&> (*clone);
    EXPECT_EQ (cloned.get_active_index(), 0u) << "a clone runs the submodel its original runs";
    EXPECT_EQ (cloned.get_expected_sample_rate(), 96000.0);

    // Original and clone are reset separately, because sharing weights doesn't mean sharing
    // history. Both then start from the same state and must render identical samples.
    container.reset (96000.0, 64);
    cloned.reset (96000.0, 64);
    const auto input = noise (2000, 6, 0.5f);
    EXPECT_EQ (render (cloned, input, 64), render (container, input, 64));

    // The general WaveNet keeps its own weights, so a container holding one cannot share.
    auto general = nam::load_dsp (containerFile ({ { 1.0, tinyModel (48000.0, 1) } }, 48000.0));
    EXPECT_EQ (general->clone_sharing_weights(), nullptr);
}
} // namespace
