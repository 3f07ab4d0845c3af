/*
 * Checks what the loader does with the outer parts of a model file: version, required keys, sample
 * rate, weights, metadata, nesting depth and the prewarm default. Most tests load a file for the
 * "Recorder" architecture, which is registered here and accepts any config and weights, so that
 * only the loader's own rules can fail. Its parser and its create method write to one shared
 * object, which a test reads straight after its own load. Failures are checked either by the text
 * from loadError or by exception type.
 */
#include "nam/loading/container.h"
#include "nam/get_dsp.h"
#include "nam/version.h"

#include "support/nam/ModelFiles.h"
#include "support/nam/Render.h"

#include <gtest/gtest.h>

namespace
{
using namespace zarvek::test;

/** A test architecture that records what the loader hands it. */
struct Recorded
{
    // The loader passes the rate on twice, to the parser and to create, so the two are kept apart.
    double parserRate = 0.0;
    double createRate = 0.0;
    std::vector<float> weights;
};
// Shared by all tests in the process and not cleared between them, so its values mean something
// only after a load that got as far as create.
Recorded recorded;

// Takes the weights over by move and returns a plain one-in, one-out DSP. It doesn't check the
// number of weights, so a test may change them freely.
class RecordingConfig : public nam::ModelConfig
{
public:
    std::unique_ptr<nam::DSP> create (std::vector<float> weights, double rate) override
    {
        recorded.weights = std::move (weights);
        recorded.createRate = rate;
        return std::make_unique<nam::DSP> (1, 1, rate);
    }
};

// The constant exists to run the registration during static initialisation. It must run only once,
// since registering a name a second time throws.
const bool recorderRegistered = [] {
    nam::register_config_parser ("Recorder", [] (const json&, double rate) {
        recorded.parserRate = rate;
        return std::make_unique<RecordingConfig>();
    });
    return true;
}();

json recorderFile (const std::string& version = "0.5.0") { return modelFile ("Recorder", json::object(), { 1.0f, 2.0f }, std::nullopt, version); }

TEST (ModelLoading, VersionRule)
{
    for (const char* accepted : { "0.5.0", "0.6.3", "0.7.0" })
    {
        // GoogleTest allows one stderr capture at a time, and reading the text ends it, so each
        // pass starts and finishes its own.
        testing::internal::CaptureStderr();
        EXPECT_EQ (loadError (recorderFile (accepted)), "loaded") << accepted;
        EXPECT_EQ (testing::internal::GetCapturedStderr(), "") << accepted;
    }

    testing::internal::CaptureStderr();
    EXPECT_EQ (loadError (recorderFile ("0.7.1")), "loaded");
    const std::string warning = "Model config is a partially-supported version 0.7.1. Continuing with partial support.\n";
    // A single loadError call prints the warning twice, hence the doubled text.
    EXPECT_EQ (testing::internal::GetCapturedStderr(), warning + warning);

    // The form is strict: three numbers, with no prefix, blank or trailing newline. The message
    // repeats the refused string unchanged, even when it is empty.
    for (const char* refused : { "0.4.9", "0.8.0", "1.0.0", "0.7", "0.7.0.1", " 0.5.0", "v0.5.0", "0.5.0\n", "" })
        EXPECT_EQ (loadError (recorderFile (refused)), std::string ("Model config is an unsupported version ") + refused + ".") << refused;

    // The form is right here, but 55555555555 doesn't fit an int, so the conversion throws and the
    // "unsupported" message is never built.
    EXPECT_THROW (nam::verify_config_version ("0.55555555555.0"), std::out_of_range);
}

TEST (ModelLoading, ParseVersionConvertsLikeStoi)
{
    const auto v = nam::parse_version ("1.22.333");
    EXPECT_EQ (v.major, 1);
    EXPECT_EQ (v.minor, 22);
    EXPECT_EQ (v.patch, 333);
    EXPECT_THROW (nam::parse_version ("a.1.2"), std::invalid_argument);
    // std::stoi would accept "-2", so the sign has to be refused separately.
    EXPECT_THROW (nam::parse_version ("1.-2.3"), std::invalid_argument);
    EXPECT_THROW (nam::parse_version ("1.2.99999999999"), std::out_of_range);
}

TEST (ModelLoading, LongVersionStringsAreRefusedWithoutRecursing)
{
    // With digits alone, a matcher has to read to the end before it can tell that the dots are
    // missing. One that recursed per character would go 200000 calls deep and could exhaust the
    // stack.
    const std::string longVersion (200000, '7');
    EXPECT_EQ (loadError (recorderFile (longVersion)), "Model config is an unsupported version " + longVersion + ".");
}

TEST (ModelLoading, TopLevelErrors)
{
    auto noWeights = recorderFile();
    noWeights.erase ("weights");
    // This file has two faults, and the version message expected for it shows that the version is
    // checked before the weights.
    auto badVersionNoWeights = noWeights;
    badVersionNoWeights["version"] = "0.4.0";
    // Architecture names are looked up with their case, so "recorder" doesn't find "Recorder".
    auto lowerCase = recorderFile();
    lowerCase["architecture"] = "recorder";
    auto noArchitecture = recorderFile();
    noArchitecture.erase ("architecture");

    const std::vector<std::pair<json, std::string>> cases {
        { noWeights, "Corrupted model file is missing weights." },
        { badVersionNoWeights, "Model config is an unsupported version 0.4.0." },
        { lowerCase, "No config parser registered for architecture: recorder" },
        { noArchitecture, "Model file is missing 'architecture'" },
        { json::array(), "Model file must be a JSON object" },
    };
    for (const auto& [file, message] : cases)
        EXPECT_EQ (loadError (file), message) << file.dump().substr (0, 80);

    // The list { 1, "two" } becomes a JSON array, because nlohmann builds an object only from
    // pairs that start with a string. The value true is refused as a sample rate, although among
    // the weights it converts to 1.0.
    for (const auto& [key, value] : std::vector<std::pair<std::string, json>> {
             { "weights", json::object() }, { "weights", { 1, "two" } }, { "version", 5 }, { "sample_rate", true }, { "sample_rate", "48k" } })
    {
        auto file = recorderFile();
        file[key] = value;
        EXPECT_THROW (nam::load_dsp (file), nlohmann::json::type_error) << key << " = " << value;
    }
}

TEST (ModelLoading, HandsSampleRateAndWeightsToTheArchitecture)
{
    auto file = recorderFile();
    file["weights"] = { 1.5, true, 3 };
    auto model = nam::load_dsp (file);
    // A file without a sample rate reaches both the parser and create as -1.0.
    EXPECT_EQ (recorded.parserRate, -1.0);
    EXPECT_EQ (recorded.createRate, -1.0);
    EXPECT_EQ (recorded.weights, (std::vector<float> { 1.5f, 1.0f, 3.0f }));

    file["sample_rate"] = 96000;
    EXPECT_EQ (nam::load_dsp (file)->get_expected_sample_rate(), 96000.0);
    EXPECT_EQ (recorded.parserRate, 96000.0);
}

TEST (ModelLoading, CopiesLevelMetadata)
{
    struct Case
    {
        json metadata;
        bool hasLoudness;
    };
    for (const auto& c : std::vector<Case> { { json(), false }, { { { "loudness", nullptr } }, false }, { { { "loudness", -18.5 } }, true } })
    {
        auto file = recorderFile();
        // Null stands for leaving the metadata key unset. Null loudness inside the metadata has
        // the same effect as no loudness at all.
        if (! c.metadata.is_null())
            file["metadata"] = c.metadata;
        const auto model = nam::load_dsp (file);
        EXPECT_EQ (model->has_loudness, c.hasLoudness) << c.metadata;
        // The value stays 0.0 when the file gives none, so only the flag tells that apart from a
        // real loudness of 0.
        EXPECT_EQ (model->loudness, c.hasLoudness ? -18.5 : 0.0);
    }

    auto file = recorderFile();
    file["metadata"] = { { "input_level_dbu", 3.3 }, { "output_level_dbu", -2 }, { "gear", "tube" } };
    const auto model = nam::load_dsp (file);
    EXPECT_TRUE (model->has_input_level && model->has_output_level && ! model->has_loudness);
    // The double 3.3 isn't equal to 3.3f, so this also pins the narrowing to float.
    EXPECT_EQ (model->input_level, 3.3f);

    file["metadata"]["loudness"] = "loud";
    EXPECT_THROW (nam::load_dsp (file), nlohmann::json::type_error);
}

TEST (ModelLoading, PrewarmOverrideReachesNestedModelsAndIsRestored)
{
    const auto file = preampContainerFile (48000.0, 1);
    const auto model = nam::load_dsp (file, false);
    EXPECT_FALSE (model->get_prewarm_on_reset());
    const auto& container = dynamic_cast<const nam::container::ContainerModel&> (*model);
    for (const auto& submodel : container.get_submodels())
        EXPECT_FALSE (submodel.model->get_prewarm_on_reset());
    EXPECT_TRUE (nam::get_default_prewarm_on_reset());

    // Removing one weight from the second submodel makes the load throw partway. The process-wide
    // default must be back to true on this path as well, or later loads would inherit the
    // override.
    auto broken = file;
    broken["config"]["submodels"][1]["model"]["weights"].erase (0);
    EXPECT_THROW (nam::load_dsp (broken, false), std::runtime_error);
    EXPECT_TRUE (nam::get_default_prewarm_on_reset());

    EXPECT_TRUE (nam::load_dsp (file)->get_prewarm_on_reset());
}

TEST (ModelLoading, RegistrationIsUnique)
{
    try
    {
        // If this replaced the existing parser, later WaveNet loads in the process would receive a
        // null config.
        nam::register_config_parser ("WaveNet", [] (const json&, double) { return std::unique_ptr<nam::ModelConfig>(); });
        FAIL();
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ (error.what(), "Config parser already registered for: WaveNet");
    }
}

TEST (ModelLoading, RefusesFilesNestedBeyondAnyRealModel)
{
    json nested = json::array();
    // json::array states the wrapping outright, since some compilers treat a braced list with a
    // single json element as a copy and would add no level.
    for (int level = 0; level < 100; ++level)
        nested = json::array ({ nested });
    auto file = recorderFile();
    // The Recorder parser ignores its config, so the refusal must come from the loader's own depth
    // check.
    file["config"] = nested;
    EXPECT_EQ (loadError (file), "Model file nests too deeply (more than 64 levels)");

    json container = recorderFile();
    // Each round adds four levels, namely the file object, its config, the submodels array and the
    // entry holding the model. Twenty rounds give 80, well past the limit of 64.
    for (int level = 0; level < 20; ++level)
        container = containerFile ({ { 1.0, container } }, std::nullopt);
    EXPECT_EQ (loadError (container), "Model file nests too deeply (more than 64 levels)");
}
} // namespace
