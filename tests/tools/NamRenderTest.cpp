/*
 * Runs nam-render as a separate process and holds it against the engine linked into this test. The
 * fixture writes models and mono WAV files into a folder of its own, and expected renders the same
 * model in-process. The tests look at the printed model information, at samples that must equal
 * the engine's exactly, and at the exit codes and messages for bad input.
 */
#include "nam/get_dsp.h"
#include "nam/slimmable/slimmable.h"

#include "support/audio/Wav.h"
#include "support/nam/ModelFiles.h"
#include "support/nam/Render.h"
#include "support/processes/Command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace
{
using namespace zarvek::test;
namespace fs = std::filesystem;

class NamRender : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("nam-render-test-" + std::to_string (::getpid()));
        fs::create_directories (folder);
    }
    void TearDown() override { fs::remove_all (folder); }

    std::string write (const std::string& name, const std::string& text)
    {
        const auto path = (folder / name).string();
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before its path reaches the tool.
        std::ofstream (path) << text;
        return path;
    }

    // The rate goes into the file as given; the samples are not converted to it.
    std::string writeMono (const std::string& name, const std::vector<float>& samples, int rate = 48000)
    {
        Audio audio;
        audio.sampleRate = rate;
        audio.channels = { samples };
        const auto path = (folder / name).string();
        writeWav (path, audio);
        return path;
    }

    CommandResult namRender (std::vector<std::string> arguments)
    {
        arguments.insert (arguments.begin(), ZARVEK_NAM_RENDER);
        return runCommand (arguments);
    }

    /** What the engine gives in-process for the same file, rendered the way the tool does. */
    std::vector<float> expected (const json& file, const std::vector<float>& input, bool prewarm, std::optional<double> size = std::nullopt)
    {
        auto model = nam::load_dsp (file, false);
        // Asks whether a size was given, not whether it is nonzero, so a size of 0.0 is applied
        // too. The cast to a reference throws if the model is not slimmable, which fails the test.
        if (size)
            dynamic_cast<nam::SlimmableModel&> (*model).set_slimmable_size (*size);
        // Must come before the reset, which is where the setting takes effect.
        model->set_prewarm_on_reset (prewarm);
        model->reset (model->get_expected_sample_rate(), 512);
        return render (*model, input, 512);
    }

    fs::path folder;
};

TEST_F (NamRender, InfoNamesTheClassesBuilt)
{
    const auto model = write ("preamp.json", preampContainerFile (48000.0, 1).dump());
    const auto result = namRender ({ "--info", model });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    // The texts are searched for one at a time, so their order in the output does not matter. The
    // container must show both of its A2FastModel widths, 3 and 8, beside its own class.
    for (const char* expectedLine : { "architecture: SlimmableContainer", "sample rate: 48000 Hz", "weights: 1871", "weights: 12146",
                                      "class: A2 fast (A2FastModel<3>)", "class: A2 fast (A2FastModel<8>)", "class: container (ContainerModel)",
                                      "prewarm samples (receptive field): 6346" })
        EXPECT_NE (result.out.find (expectedLine), std::string::npos) << expectedLine << "\n" << result.out;

    // The weight values do not matter here, as the check looks for the class name alone.
    const auto general = write ("general.json", modelFile ("WaveNet", wavenetConfig ({ smallLayerArray (1, 1, { 1 }, 2, 1) }), std::vector<float> (10, 0.1f)).dump());
    EXPECT_NE (namRender ({ "--info", general }).out.find ("class: general WaveNet (WaveNet)"), std::string::npos);
}

TEST_F (NamRender, RendersAtTheModelsRateLikeTheEngine)
{
    // Differs from the 48000 Hz of the other tests, so a tool that wrote a fixed 48000 into its
    // output would fail the rate check below.
    const auto file = preampContainerFile (96000.0, 2);
    const auto model = write ("preamp96.json", file.dump());
    // 3000 samples are five blocks of 512 and a rest of 440, so rendering has to cope with a short
    // last block.
    const auto samples = noise (3000, 4, 0.5f);
    const auto input = writeMono ("in.wav", samples, 96000);

    struct Case
    {
        std::vector<std::string> flags;
        bool prewarm;
        std::optional<double> size;
    };
    // The flags given to the tool and the values given to expected must describe the same render;
    // "--size 0" is paired with a size of 0.0, which differs from having none.
    for (const auto& c : std::vector<Case> { { {}, true, std::nullopt }, { { "--no-prewarm" }, false, std::nullopt }, { { "--size", "0" }, true, 0.0 } })
    {
        const auto output = (folder / "out.wav").string();
        std::vector<std::string> arguments { model, input, output };
        arguments.insert (arguments.end(), c.flags.begin(), c.flags.end());
        const auto result = namRender (arguments);
        // The cases share one output path. Without this stop, a failed run could be judged by the
        // file an earlier case left behind.
        ASSERT_EQ (result.exitCode, 0) << result.err;
        const auto rendered = readWav (output);
        EXPECT_EQ (rendered.sampleRate, 96000);
        ASSERT_EQ (rendered.channels.size(), 1u);
        // Compares floats without a tolerance, so a rounding step anywhere in the input file, the
        // render or the output file would show.
        EXPECT_EQ (rendered.channels[0], expected (file, samples, c.prewarm, c.size)) << testing::PrintToString (c.flags);
    }
}

TEST_F (NamRender, ReportsErrorsAndExitsNonZero)
{
    // A valid model with nothing but its version changed, so no other defect can cause the
    // refusal.
    auto badVersion = a2ModelFile (3, 48000.0, 1);
    badVersion["version"] = "0.1.0";
    const auto input = writeMono ("in.wav", noise (100, 1, 0.5f));
    Audio stereo;
    stereo.sampleRate = 48000;
    stereo.channels = { noise (10, 1, 0.5f), noise (10, 2, 0.5f) };
    const auto stereoPath = (folder / "stereo.wav").string();
    writeWav (stereoPath, stereo);
    const auto good = write ("good.json", a2ModelFile (3, 48000.0, 1).dump());

    struct Case
    {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    };
    // Exit code 1 goes with files that cannot be used: an unsupported version, JSON cut off after
    // a colon, a stereo input. Code 2 goes with a command line that cannot be understood, such as
    // a missing output path or a size that is no number, and comes with the usage text.
    const std::vector<Case> cases {
        { { write ("bad.json", badVersion.dump()), input, (folder / "o.wav").string() }, 1, "Model config is an unsupported version 0.1.0." },
        { { "--info", write ("broken.json", "{\"version\": ") }, 1, "cannot load" },
        { { good, stereoPath, (folder / "o.wav").string() }, 1, "has 2 channels; nam-render takes mono" },
        { { good, input }, 2, "usage: nam-render" },
        { { good, input, (folder / "o.wav").string(), "--size", "half" }, 2, "usage: nam-render" },
    };
    for (const auto& c : cases)
    {
        const auto result = namRender (c.arguments);
        EXPECT_EQ (result.exitCode, c.exitCode) << result.err;
        EXPECT_NE (result.err.find (c.message), std::string::npos) << result.err;
    }
}
} // namespace
