/*
 * Checks which JSON configs matches_a2_shape accepts, by building a config with a2Config, changing
 * one detail and comparing the answer with an expected bool. matchesAfter carries out that
 * sequence for the table of cases and for the type error test. The other tests call the matcher or
 * create_a2_fast_config directly to pin down the reported channel count and the exception text. A
 * config is built anew for each call, so one mutation can't leak into the next.
 */
#include "nam/a2/a2_fast.h"
#include "nam/a2/a2_fast_shape.h"

#include "support/nam/ModelFiles.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace zarvek::test;
using nam::wavenet::a2_fast::matches_a2_shape;

using Mutation = std::function<void (json& config, json& layerArray)>;

// One table row. The mutation edits a fresh config in place, so a row spells out only its
// difference from the unmodified config, and the name is what identifies it when the expectation
// fails.
struct ShapeCase
{
    const char* name;
    Mutation mutate;
    bool matches;
};

bool matchesAfter (const Mutation& mutate, int channels = 8)
{
    auto config = a2Config (channels);
    // Both references point into the same JSON tree, so a row can edit the top level, the first
    // layer array or both. Appending to config["layers"] may move the array's storage, so a
    // mutation must not touch its second argument after that.
    mutate (config, config["layers"][0]);
    return matches_a2_shape (config, nullptr);
}

TEST (A2Shape, AcceptsAndRejects)
{
    // This list has 23 entries, the same length the secondary activation rows use, so its length
    // can't explain the refusal. The values 3, 7, 17, 41, 101 and 239 from the start come back as
    // 6, 14, 34, 82, 202 and 478 at the end.
    std::vector<int> mixedDilations { 1, 3, 7, 17, 41, 101, 239, 1, 3, 7, 17, 41, 101, 239, 1, 26, 1, 6, 14, 34, 82, 202, 478 };
    // Neighbouring rows mark the borders of the match. A slope of 0.0100000001 rounds to the same
    // float as 0.01 and passes, while 0.0101 doesn't. Number types matter in places: a kernel size
    // of 6.0 is refused, yet an integer head_scale is fine. For the optional parts null or false
    // means absent, but a bare 0 for a FiLM entry is refused.
    const std::vector<ShapeCase> cases {
        { "as written", [] (json&, json&) {}, true },
        { "doubled dilations", [] (json&, json& l) { l["dilations"] = a2LayerArray (8, true)["dilations"]; }, true },
        { "half base, half doubled", [=] (json&, json& l) { l["dilations"] = mixedDilations; }, false },
        { "one activation object", [] (json&, json& l) { l["activation"] = l["activation"][0]; }, false },
        { "one activation string", [] (json&, json& l) { l["activation"] = "LeakyReLU"; }, false },
        { "gating_mode one string", [] (json&, json& l) { l["gating_mode"] = "none"; }, false },
        { "gating_mode null", [] (json&, json& l) { l["gating_mode"] = nullptr; }, true },
        { "gating_mode absent", [] (json&, json& l) { l.erase ("gating_mode"); }, true },
        { "kernel_size instead of kernel_sizes", [] (json&, json& l) { l.erase ("kernel_sizes"); l["kernel_size"] = 6; }, false },
        { "kernel sizes as 6.0", [] (json&, json& l) { l["kernel_sizes"][0] = 6.0; }, false },
        { "layer1x1 missing", [] (json&, json& l) { l.erase ("layer1x1"); }, false },
        { "layer1x1 grouped", [] (json&, json& l) { l["layer1x1"]["groups"] = 2; }, false },
        { "slope 0.0100000001", [] (json&, json& l) { l["activation"][3]["negative_slope"] = 0.0100000001; }, true },
        { "slope 0.0101", [] (json&, json& l) { l["activation"][3]["negative_slope"] = 0.0101; }, false },
        { "slope absent", [] (json&, json& l) { l["activation"][3].erase ("negative_slope"); }, false },
        { "head1x1 null", [] (json&, json& l) { l["head1x1"] = nullptr; }, true },
        { "head1x1 true", [] (json&, json& l) { l["head1x1"] = true; }, true },
        { "head1x1 active", [] (json&, json& l) { l["head1x1"] = { { "active", true } }; }, false },
        { "FiLM {}", [] (json&, json& l) { l["conv_pre_film"] = json::object(); }, true },
        { "FiLM false", [] (json&, json& l) { l["activation_post_film"] = false; }, true },
        { "FiLM true", [] (json&, json& l) { l["conv_pre_film"] = true; }, false },
        { "FiLM active", [] (json&, json& l) { l["head1x1_post_film"] = { { "active", true } }; }, false },
        { "FiLM number", [] (json&, json& l) { l["layer1x1_post_film"] = 0; }, false },
        { "channels 8 bottleneck 3", [] (json&, json& l) { l["bottleneck"] = 3; }, false },
        { "channels 4 bottleneck 4", [] (json&, json& l) { l["channels"] = 4; l["bottleneck"] = 4; }, false },
        { "slimmable object", [] (json&, json& l) { l["slimmable"] = { { "method", "" } }; }, false },
        { "slimmable null", [] (json&, json& l) { l["slimmable"] = nullptr; }, true },
        { "post-stack head", [] (json& c, json&) { c["head"] = json::object(); }, false },
        { "head_scale missing", [] (json& c, json&) { c.erase ("head_scale"); }, false },
        { "head_scale integer", [] (json& c, json&) { c["head_scale"] = 1; }, true },
        { "two inputs", [] (json& c, json&) { c["in_channels"] = 2; }, false },
        { "condition_size 2", [] (json&, json& l) { l["condition_size"] = 2; }, false },
        { "head of 8 taps", [] (json&, json& l) { l["head"]["kernel_size"] = 8; }, false },
        { "head without bias", [] (json&, json& l) { l["head"]["bias"] = false; }, false },
        { "gated layer", [] (json&, json& l) { l["gating_mode"][5] = "gated"; }, false },
        { "secondary activation nulls", [] (json&, json& l) { l["secondary_activation"] = std::vector<json> (23, nullptr); }, true },
        { "a secondary activation", [] (json&, json& l) { l["secondary_activation"] = std::vector<json> (23, "Sigmoid"); }, false },
        { "grouped input", [] (json&, json& l) { l["groups_input"] = 2; }, false },
        { "22 layers", [] (json&, json& l) { l["dilations"].erase (22); }, false },
        { "two layer arrays", [] (json& c, json& l) { c["layers"].push_back (l); }, false },
        { "unread keys", [] (json& c, json& l) { c["condition_dsp"] = nullptr; l["gated"] = true; l["head_size"] = 4; }, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (matchesAfter (c.mutate), c.matches) << c.name;
}

TEST (A2Shape, ReportsTheChannelCountOnlyOnAMatch)
{
    for (const int channels : { 3, 8 })
    {
        // Neither expected count is -1, so equality shows that the matcher itself wrote the value.
        int found = -1;
        EXPECT_TRUE (matches_a2_shape (a2Config (channels), &found));
        EXPECT_EQ (found, channels);
    }
    // An empty object must give false without an exception for its missing keys, and must leave
    // the caller's variable alone.
    int untouched = -1;
    EXPECT_FALSE (matches_a2_shape (json::object(), &untouched));
    EXPECT_EQ (untouched, -1);
}

TEST (A2Shape, UnconvertibleValuesFailInTheJsonLibrary)
{
    // A slope that is absent gives false, but one of the wrong type throws out of the matcher, so
    // a caller has to expect both outcomes.
    EXPECT_THROW (matchesAfter ([] (json&, json& l) { l["activation"][0]["negative_slope"] = "0.01"; }), nlohmann::json::type_error);
}

TEST (A2Shape, CreateRefusesOtherShapes)
{
    // EXPECT_THROW would check only the type, so the exception is caught here to compare its text.
    // FAIL is reached only if nothing was thrown.
    try
    {
        nam::wavenet::a2_fast::create_a2_fast_config (json::object(), 48000.0);
        FAIL();
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ (error.what(), "create_a2_fast_config: config does not match A2 shape");
    }
}
} // namespace
