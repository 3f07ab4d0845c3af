/*
 * Runs the command-line host on the built bundle and checks what comes back: JSON from info,
 * render, analyse and state, WAV files, error text and exit codes. An audio test writes its input
 * into the fixture's folder with file(), renders it, reads the output back and compares it with
 * the input, a second render or a known level. Mix=0 is used where the dry path must come back as
 * a delayed copy, and the latency in the render's JSON says by how many samples. Within a test the
 * order of calls matters, because a later render or analysis reads files that an earlier step left
 * in the folder. The analyse command and the allocation counter get tests with known answers here,
 * as other tests rely on their figures.
 */
#include "HostTool.h"
#include "plugins/DadereRur/engine/plugin/FactoryPresets.h"

#include <cmath>
#include <fstream>
#include <limits>

namespace
{
using zarvek::test::Audio;

const std::string preBundle = ZARVEK_PRE_BUNDLE;

using PreBundle = zarvek::test::BundleTest;
using zarvek::test::expectDelayedCopy;
using zarvek::test::host;
using zarvek::test::hostedId;
using zarvek::test::hostJson;
using zarvek::test::noise;

// Rows are matched to the host's list by position, so the order of parameters is part of what is
// checked: one inserted in the middle makes the rows after it fail.
TEST_F (PreBundle, InfoShowsTheIdentityAndSixteenParameters)
{
    const auto info = hostJson ({ "info", preBundle });

    // 0.18 equals the tail in seconds that the huge-sample test further down waits out, so the two
    // change together.
    zarvek::test::expectIdentity (info, { "PRE - VizediVavaz", 0.18, true });

    struct Expected { const char* id; const char* name; const char* defaultText; };
    const Expected expected[] = {
        { "input", "Input", "0.0" }, { "model", "Preamp", "12" }, { "eco", "Eco Quality", "Off" },
        { "headroom", "Headroom", "20.4" }, { "texture", "Texture", "100.0" }, { "mix", "Mix", "100" },
        { "output", "Output", "0.0" }, { "alive", "Alive", "On" }, { "mixlink", "Mix Link", "Off" },
        { "levelmatch", "Gain Match", "Off" }, { "lowcut", "Low Cut", "OFF" },
        { "lowcutslope", "Low Cut Slope", "12 dB/oct" }, { "lowcutfreq", "Low Cut Frequency", "50.0" },
        { "lowcutenabled", "Low Cut Enabled", "Off" }, { "realtimeQuality", "Realtime Neural Quality", "NORMAL" },
        { "bounceQuality", "Bounce Quality", "HIGH" },
    };

    // The VST3 client appends the host's own "Bypass" after ours.
    const auto& parameters = info["parameters"];
    // This stops the test on a wrong count, because the loop below indexes the list without a
    // check of its own: 16 rows plus Bypass make 17.
    ASSERT_EQ (parameters.size(), std::size (expected) + 1);
    EXPECT_EQ (parameters.back()["name"], "Bypass");

    for (size_t i = 0; i < std::size (expected); ++i)
    {
        SCOPED_TRACE (expected[i].id);
        EXPECT_EQ (parameters[i]["id"], hostedId (expected[i].id));
        EXPECT_EQ (parameters[i]["name"], expected[i].name);
        EXPECT_EQ (parameters[i]["defaultText"], expected[i].defaultText);
    }

    // Index 12 is Low Cut Frequency, counted from 0 in the table above. The index is fixed, so it
    // must follow if the order of the parameters changes.
    EXPECT_EQ (parameters[12]["texts"][1], "90.0");
}

struct PassCase
{
    int sampleRate;
    int blockSize;
};

// PreBundle already brings GoogleTest's Test base, so the parameter comes from WithParamInterface.
// TestWithParam would bring a second Test base and make the class ambiguous.
class PreBundlePassThrough : public PreBundle, public testing::WithParamInterface<PassCase> {};

// With the dry signal alone, the output must be the input moved by the latency the host was told,
// so a wrong latency report fails just as a changed sample does. The noise lasts a fifth of a
// second, which ends inside a block of 4096 at each rate: 44100 / 5 = 8820 samples are two such
// blocks and 628 samples more.
TEST_P (PreBundlePassThrough, DryMixGivesTheDelayedInput)
{
    const auto [sampleRate, blockSize] = GetParam();
    const auto input = noise (2, sampleRate, sampleRate / 5);
    zarvek::test::writeWav (file ("in.wav"), input);

    const auto result = hostJson ({ "render", preBundle, file ("in.wav"), file ("out.wav"),
                                    "--block", std::to_string (blockSize), "--param", "Mix=0" });

    expectDelayedCopy (input, zarvek::test::readWav (file ("out.wav")), result["latency"].get<int>());
}

// The names are built from digits and an underscore, such as 44100_64, since GoogleTest takes just
// letters, digits and underscores there and needs each name to be unique.
INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, PreBundlePassThrough,
                          testing::Values (PassCase { 44100, 1 }, PassCase { 44100, 64 }, PassCase { 44100, 4096 },
                                           PassCase { 48000, 1 }, PassCase { 48000, 64 }, PassCase { 48000, 4096 },
                                           PassCase { 96000, 1 }, PassCase { 96000, 64 }, PassCase { 96000, 4096 }),
                          [] (const auto& info)
                          { return std::to_string (info.param.sampleRate) + "_" + std::to_string (info.param.blockSize); });

// The input has a single channel and lasts 0.1 s. No --block is given, so the host's own default
// block size applies here.
TEST_F (PreBundle, MonoTrackStaysMono)
{
    const auto input = noise (1, 48000, 4800);
    zarvek::test::writeWav (file ("mono.wav"), input);

    const auto result = hostJson ({ "render", preBundle, file ("mono.wav"), file ("out.wav"), "--param", "Mix=0" });

    expectDelayedCopy (input, zarvek::test::readWav (file ("out.wav")), result["latency"].get<int>());
}

// The rate is in Hz and the expected latency in samples at that rate.
struct LatencyCase
{
    int sampleRate, expected;
};

TEST_F (PreBundle, ReportsTheChainLatencyAtCommonRates)
{
    // The kernel oversampler's whole-sample latency (6 samples for its three
    // stages at 44.1 and 48 kHz and its two at 96 kHz, 4 at 192 kHz) plus the
    // longest latency of the characters' models: the priming of the resampler
    // around each model whose rate differs from the host's (80 samples for the
    // 48 kHz models at 44.1 kHz, 53 for the 96 kHz models at 48 kHz).
    const LatencyCase cases[] = { { 44100, 86 }, { 48000, 59 }, { 96000, 111 }, { 192000, 213 } };
    // No preamp is named, so the default one is loaded, yet the longest latency of all characters
    // is expected. At 44.1 kHz that is 6 + 80 = 86 and at 48 kHz 6 + 53 = 59; the sums for 96 and
    // 192 kHz leave 105 and 209 samples to the models.
    for (const auto& c : cases)
        EXPECT_EQ (hostJson ({ "info", preBundle, "--rate", std::to_string (c.sampleRate) })["latency"], c.expected) << c.sampleRate;
}

// The comparison is exact, with no tolerance: once the fade is over, the bypassed output must hold
// the very samples of the input. The first mismatch ends the test, which keeps one fault from
// printing thousands of lines.
TEST_F (PreBundle, HostBypassSettlesOnTheInputDelayedByTheLatency)
{
    const auto input = noise (2, 48000, 24000);
    zarvek::test::writeWav (file ("in.wav"), input);

    const auto result = hostJson ({ "render", preBundle, file ("in.wav"), file ("out.wav"), "--block", "256", "--bypass" });

    // The fader takes 20 ms (960 samples) to reach the dry signal.
    const int latency = result["latency"].get<int>();
    // The loop counts input samples. With a latency of 59, input sample 960 is looked up at output
    // sample 1019, so the fade is over by then. It stops when n + latency reaches the input's
    // length, which needs an output at least as long as the input.
    const auto output = zarvek::test::readWav (file ("out.wav"));
    for (size_t c = 0; c < input.channels.size(); ++c)
        for (int n = 960; n + latency < input.numSamples(); ++n)
            ASSERT_EQ (output.channels[c][static_cast<size_t> (n + latency)], input.channels[c][static_cast<size_t> (n)]) << n;
}

// The same two bounds, 1000 and 1100, go to the helper that spoils the input and to the one that
// expects silence, so they must change together. A zero mix gain would not hide a bad sample by
// itself, since NaN times 0 is still NaN, and one caught in a filter's feedback would spoil what
// follows.
TEST_F (PreBundle, NonFiniteSamplesComeOutAsSilenceAndLeaveLaterAudioAlone)
{
    auto input = noise (2, 48000, 48000);
    zarvek::test::spoilWithNonFiniteSamples (input, 1000, 1100);
    zarvek::test::writeWav (file ("in.wav"), input);

    const auto result = hostJson ({ "render", preBundle, file ("in.wav"), file ("out.wav"), "--param", "Mix=0" });

    zarvek::test::expectDelayedCopySilencedOver (input, zarvek::test::readWav (file ("out.wav")), result["latency"].get<int>(), 1000, 1100);
}

TEST_F (PreBundle, OneHugeSampleGivesABoundedOutputThatRecoversWithinTheTail)
{
    // A tone with one absurd but finite sample half a second in. Whatever the settings,
    // the output stays finite and within the chain's bound of 8, and from the tail
    // (0.18 s) after the spike on it is the spike-free render's to within -60 dBFS.
    constexpr int rate = 48000, spikeAt = rate / 2, tail = rate * 18 / 100;
    constexpr float bound = 8.0f, recovered = 0.001f;
    // One second of 220 Hz at a peak of 0.25, about -12 dBFS, the same in both channels.
    Audio tone;
    tone.sampleRate = rate;
    tone.channels.assign (2, std::vector<float> (static_cast<size_t> (rate)));
    for (auto& channel : tone.channels)
        for (size_t n = 0; n < channel.size(); ++n)
            channel[n] = 0.25f * static_cast<float> (std::sin (6.283185307179586 * 220.0 * static_cast<double> (n) / rate));
    zarvek::test::writeWav (file ("tone.wav"), tone);

    // Each list holds a flag and a value for every setting, which is why the trace below halves
    // its size: the last list has 8 strings and so 4 settings. That last list also has the highest
    // input gain, +24 dB or about 16 times.
    const std::vector<std::vector<std::string>> settings {
        {},
        { "--param", "Texture=150", "--param", "Preamp=4K" },
        { "--param", "Input=24", "--param", "Output=12", "--param", "Headroom=0", "--param", "Mix=60" },
    };
    // The spike-free reference is rendered once for a setting and then serves all three spikes, so
    // it must be read before the argument list is changed for them.
    for (const auto& setting : settings)
    {
        std::vector<std::string> arguments { "render", preBundle, file ("tone.wav"), file ("reference.wav") };
        arguments.insert (arguments.end(), setting.begin(), setting.end());
        hostJson (arguments);
        const auto reference = zarvek::test::readWav (file ("reference.wav"));

        // The sizes reach different limits of single precision, whose largest value is about
        // 3.4e38. 1e6 can still be squared (1e12), 1e38 overflows when squared or raised by 24 dB,
        // and the negative maximum overflows at a gain of 2.
        for (const float spike : { 1.0e6f, 1.0e38f, -std::numeric_limits<float>::max() })
        {
            SCOPED_TRACE (std::to_string (spike) + " with " + std::to_string (setting.size() / 2) + " settings");
            auto spiked = tone;
            spiked.channels[0][spikeAt] = spiked.channels[1][spikeAt] = spike;
            zarvek::test::writeWav (file ("spiked.wav"), spiked);
            // Places 2 and 3 are the input and output files, after the command and the bundle. The
            // settings appended behind them stay as they are, so nothing may be inserted before
            // these two.
            arguments[2] = file ("spiked.wav");
            arguments[3] = file ("out.wav");
            hostJson (arguments);

            const auto output = zarvek::test::readWav (file ("out.wav"));
            for (size_t c = 0; c < 2; ++c)
                for (int n = 0; n < output.numSamples(); ++n)
                {
                    const float y = output.channels[c][static_cast<size_t> (n)];
                    ASSERT_TRUE (std::isfinite (y) && std::abs (y) <= bound) << "sample " << n << ": " << y;
                    // The tail is 48000 x 18 / 100 = 8640 samples, so the comparison starts at
                    // sample 24000 + 8640 = 32640. Before that just the bound applies. Both
                    // renders come from inputs of equal length, so one index serves both.
                    if (n >= spikeAt + tail)
                    {
                        ASSERT_NEAR (y, reference.channels[c][static_cast<size_t> (n)], recovered) << "sample " << n;
                    }
                }
        }
    }
}

TEST_F (PreBundle, ProcessesAtTheLowestAndHighestSupportedRates)
{
    // These are the two ends of the range that the host's own error messages name in the
    // bad-argument test below.
    for (const char* rate : { "8000", "768000" })
    {
        SCOPED_TRACE (rate);
        const auto result = hostJson ({ "render", preBundle, "sine:1000:-12:0.25", file ("out.wav"), "--rate", rate, "--param", "Preamp=4K" });
        const auto output = zarvek::test::readWav (file ("out.wav"));
        ASSERT_EQ (output.sampleRate, std::stoi (rate));

        double sum = 0.0;
        // The level is read over the second half, clear of the latency and the start of the chain.
        // At 8000 Hz the 0.25 s tone has 2000 samples, so the half is 1000 samples or 125 whole
        // periods, and no part of a period shifts the RMS.
        const int half = output.numSamples() / 2;
        for (int n = half; n < output.numSamples(); ++n)
        {
            const float sample = output.channels[0][static_cast<size_t> (n)];
            ASSERT_TRUE (std::isfinite (sample));
            sum += static_cast<double> (sample) * sample;
        }
        // A -12 dBFS sine has an RMS of about -15 dBFS; the character keeps it near that.
        const double rmsDb = 10.0 * std::log10 (sum / (output.numSamples() - half));
        EXPECT_NEAR (rmsDb, -15.05, 1.5);
    }
}

// The figures follow from the signal: a sine of peak 0.5 on an offset of 0.01 peaks at 0.51, and
// its mean square is 0.5 x 0.5 / 2 + 0.01 x 0.01 = 0.1251.
TEST_F (PreBundle, AnalysisShowsLevelDcAndClicks)
{
    Audio tone;
    tone.sampleRate = 48000;
    tone.channels.assign (1, std::vector<float> (48000));
    for (size_t n = 0; n < tone.channels[0].size(); ++n)
        tone.channels[0][n] = 0.5f * static_cast<float> (std::sin (6.283185307179586 * 100.0 * static_cast<double> (n) / 48000.0)) + 0.01f;
    zarvek::test::writeWav (file ("tone.wav"), tone);
    // Sample 24000 is the end of 50 whole periods of 480 samples, where the sine crosses zero, so
    // the click lifts it to about 0.41, still under the peak of 0.51. It shows as a step and not
    // as a level: the tone's own steepest step is about 0.0065, some 60 times smaller. The clean
    // file has to be written before this line.
    tone.channels[0][24000] += 0.4f;
    zarvek::test::writeWav (file ("click.wav"), tone);

    const auto clean = hostJson ({ "analyse", file ("tone.wav") });
    EXPECT_NEAR (clean["peakDb"].get<double>(), 20.0 * std::log10 (0.51), 0.01);
    EXPECT_NEAR (clean["rmsDb"].get<double>(), 10.0 * std::log10 (0.125 + 0.0001), 0.01);
    EXPECT_NEAR (clean["dc"].get<double>(), 0.01, 1.0e-4);
    EXPECT_LT (clean["stepRatio"].get<double>(), 1.1);
    EXPECT_GT (hostJson ({ "analyse", file ("click.wav") })["stepRatio"].get<double>(), 10.0);
}

TEST_F (PreBundle, AnalysisCountsSamplesThatAreNoNumbersApart)
{
    Audio audio;
    audio.sampleRate = 48000;
    audio.channels.assign (1, std::vector<float> (1000, std::numeric_limits<float>::quiet_NaN()));
    zarvek::test::writeWav (file ("nan.wav"), audio);
    // No finite sample is left to take a level from, so the count is all that is checked here.
    const auto allNan = hostJson ({ "analyse", file ("nan.wav") });
    EXPECT_EQ (allNan["nonFiniteSamples"], 1000);

    // Half a file of 0.5 and half of infinities: the levels are those of the finite half.
    for (size_t n = 0; n < 1000; ++n)
        audio.channels[0][n] = n < 500 ? 0.5f : std::numeric_limits<float>::infinity();
    zarvek::test::writeWav (file ("half.wav"), audio);
    const auto half = hostJson ({ "analyse", file ("half.wav") });
    EXPECT_EQ (half["nonFiniteSamples"], 500);
    // A wrong divisor shows here. Over the 500 finite samples the RMS is 0.5, or -6.02 dB; divided
    // by all 1000 it would read -9.03 dB, and the offset 0.25 instead of 0.5.
    EXPECT_NEAR (half["rmsDb"].get<double>(), 20.0 * std::log10 (0.5), 1.0e-6);
    EXPECT_NEAR (half["peakDb"].get<double>(), 20.0 * std::log10 (0.5), 1.0e-6);
    EXPECT_NEAR (half["dc"].get<double>(), 0.5, 1.0e-9);
}

/** Two automations of Output follow each other, each from its start on: the dry sine
    (Mix 0, -12 dBFS peak, so -15 dBFS RMS) plays at 0 dB, then -12 dB from 0.5 s, then
    0 dB again from 1 s (each move glides over 50 ms). */
TEST_F (PreBundle, SeveralAutomationsOfOneParameterFollowEachOther)
{
    // A length of 0 seconds makes each move a jump. The second move starts from -12, the value the
    // first one ended on.
    hostJson ({ "render", preBundle, "sine:1000:-12:1.5", file ("out.wav"), "--param", "Mix=0", "--automate", "Output=0:-12:0@0.5",
                "--automate", "Output=-12:0:0@1" });
    const auto out = zarvek::test::readWav (file ("out.wav"));
    // Mean level of the left channel between two times in seconds, which must lie within the 1.5 s
    // file and in rising order, as neither is checked.
    const auto rmsDbBetween = [&] (double from, double to)
    {
        double sum = 0.0;
        const auto first = static_cast<size_t> (from * out.sampleRate), last = static_cast<size_t> (to * out.sampleRate);
        for (size_t n = first; n < last; ++n)
            sum += out.channels[0][n] * out.channels[0][n];
        return 10.0 * std::log10 (sum / static_cast<double> (last - first));
    };
    // Each window begins 0.2 s after a move, well past the 50 ms glide, and ends 50 ms before the
    // next one. A quarter of a second holds 250 periods of the 1 kHz tone.
    EXPECT_NEAR (rmsDbBetween (0.2, 0.45), -15.05, 0.05);
    EXPECT_NEAR (rmsDbBetween (0.7, 0.95), -27.05, 0.05);
    EXPECT_NEAR (rmsDbBetween (1.2, 1.45), -15.05, 0.05);
}

TEST_F (PreBundle, MusicSignalIsAStereoGrooveAtTheAskedPeak)
{
    hostJson ({ "render", preBundle, "music:-6:2", file ("out.wav"), "--param", "Mix=0" });
    const auto figures = hostJson ({ "analyse", file ("out.wav") });
    EXPECT_NEAR (figures["peakDb"].get<double>(), -6.0, 0.01);
    // The RMS must lie more than 6 dB under the peak. A steady sine lies just 3 dB under its own,
    // so it would fail this.
    EXPECT_LT (figures["rmsDb"].get<double>(), -12.0);
}

// Defaults alone prove little, since a state that carried nothing could come back equal too. The
// second call therefore moves two choices and two numbers away from their defaults.
TEST_F (PreBundle, StateSurvivesARoundTrip)
{
    EXPECT_TRUE (hostJson ({ "state", preBundle })["equal"]);
    EXPECT_TRUE (hostJson ({ "state", preBundle, "--param", "Preamp=73", "--param", "Input=-3.5",
                             "--param", "Low Cut Frequency=120", "--param", "Bounce Quality=ECO" })["equal"]);
}

/** The host sees one program only, so a factory preset is reached by setting
    the parameters its row sets, by their shown texts. */
std::vector<std::string> factoryPresetSettings (const zarvek::pre::FactoryPreset& row)
{
    // The row's model and lowCutSlope are used as indices, so both lists must keep the order the
    // preset table counts in: model 4 gives 73. Nothing checks the range.
    const char* const preamps[] = { "12", "TR", "GR", "P1", "73", "25", "RED", "4K" };
    const char* const slopes[] = { "6 dB/oct", "12 dB/oct", "Bessel 12 dB/oct" };
    // A row whose lowCutHz is 0 or less has its low cut off. The frequency is then set to 50, the
    // parameter's default, so that it does not take the row's 0.
    const bool lowCutOn = row.lowCutHz > 0.0f;
    const auto number = [] (float value) { return std::to_string (value); };

    std::vector<std::string> arguments;
    // The strings are spelled out as std::string because the loop runs over a braced list, whose
    // type can be deduced just when all its elements have the same type.
    for (const auto& setting : { "Preamp=" + std::string (preamps[row.model]),
                                 "Input=" + number (row.input),
                                 "Headroom=" + number (row.headroom),
                                 "Texture=" + number (row.texture),
                                 "Mix=" + number (row.mix),
                                 "Output=" + number (row.output),
                                 std::string ("Low Cut=OFF"),
                                 "Low Cut Frequency=" + number (lowCutOn ? row.lowCutHz : 50.0f),
                                 std::string ("Low Cut Enabled=") + (lowCutOn ? "On" : "Off"),
                                 "Low Cut Slope=" + std::string (slopes[row.lowCutSlope]),
                                 std::string ("Gain Match=Off"),
                                 std::string ("Alive=") + (row.alive != 0 ? "On" : "Off") })
    {
        arguments.push_back ("--param");
        arguments.push_back (setting);
    }
    return arguments;
}

TEST_F (PreBundle, StateSurvivesARoundTripAfterEveryFactoryPreset)
{
    for (const auto& row : zarvek::pre::factoryPresets)
    {
        SCOPED_TRACE (row.name);
        std::vector<std::string> arguments { "state", preBundle };
        const auto settings = factoryPresetSettings (row);
        arguments.insert (arguments.end(), settings.begin(), settings.end());
        EXPECT_TRUE (hostJson (arguments)["equal"]);
    }
}

TEST_F (PreBundle, StateFilesCarrySettingsIntoALaterRender)
{
    hostJson ({ "render", preBundle, "silence:0.1", file ("first.wav"), "--param", "Preamp=RED",
                "--state-out", file ("state.bin") });
    // This render names no preamp, so RED can reach the state it writes through the loaded file
    // alone.
    hostJson ({ "render", preBundle, "silence:0.1", file ("second.wav"), "--state-in", file ("state.bin"),
                "--state-out", file ("again.bin") });

    EXPECT_EQ (std::filesystem::file_size (file ("state.bin")), std::filesystem::file_size (file ("again.bin")));
}

// One command line that the host must refuse, with a label for the trace and a piece of text that
// the error output must contain.
struct BadCall
{
    const char* what;
    std::vector<std::string> arguments;
    const char* message;
};

/** A state file as the host writes it (the framework's binary XML) around any text. */
void writeStateFile (const std::string& path, const std::string& xml)
{
    // Binary mode keeps the line break in the XML head a single byte. On Windows, text mode would
    // write two, and the length below would no longer fit.
    std::ofstream out (path, std::ios::binary);
    const auto length = static_cast<std::uint32_t> (xml.size());
    out.write ("VC2!", 4);
    // The length goes out as four bytes, lowest first: 300 is 0x12C and becomes 2C 01 00 00. It
    // counts the text without the zero byte that ends the file.
    for (int shift = 0; shift < 32; shift += 8)
        out.put (static_cast<char> ((length >> shift) & 0xffu));
    out << xml;
    out.put (0);
}

TEST_F (PreBundle, BadArgumentsEndInOneClearLine)
{
    std::filesystem::create_directories (folder / "Empty.vst3");
    { std::ofstream (file ("garbage.wav")) << "this is not audio"; }
    zarvek::test::writeWav (file ("surround.wav"), noise (3, 48000, 100));
    zarvek::test::writeWav (file ("1Hz.wav"), noise (2, 1, 100));
    zarvek::test::writeWav (file ("1MHz.wav"), noise (2, 1000000, 100));
    // 65535 is the most channels that the 16-bit field of a WAV header can state.
    zarvek::test::writeWav (file ("65535.wav"), noise (65535, 48000, 1));
    const std::string xmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The count before the dot claims 3.8 billion bytes, which fits an unsigned 32-bit number but
    // not a signed one. The four characters after it carry 6 bits each, so 3 bytes at most.
    writeStateFile (file ("huge.state"), xmlHead + "<VST3PluginState><IComponent>3800000000.AAAA</IComponent></VST3PluginState>");
    writeStateFile (file ("negative.state"), xmlHead + "<VST3PluginState><IComponent>-5.AAAA</IComponent></VST3PluginState>");
    // The 50000 elements are never closed. A reader that called itself once for each level could
    // run out of stack on them.
    std::string deep = xmlHead + "<VST3PluginState>";
    for (int level = 0; level < 50000; ++level)
        deep += "<n>";
    writeStateFile (file ("deep.state"), deep);

    // The two values past 32 bits are chosen to look valid if cut short: 4294975296 less 2 to the
    // 32nd is 8000, the lowest rate allowed, and 4294967297 leaves a block of 1. Both must be
    // refused by their full value.
    const BadCall calls[] = {
        { "missing bundle", { "info", file ("Nothing.vst3") }, "no plug-in bundle" },
        { "empty bundle", { "info", file ("Empty.vst3") }, "no VST3 plug-in" },
        { "unknown parameter", { "render", preBundle, "silence:0.1", file ("o.wav"), "--param", "Volume=3" }, "no parameter named" },
        { "bad choice", { "render", preBundle, "silence:0.1", file ("o.wav"), "--param", "Preamp=99X" }, "is not a value of" },
        { "unreadable wav", { "render", preBundle, file ("garbage.wav"), file ("o.wav") }, "cannot read" },
        { "missing wav", { "render", preBundle, file ("absent.wav"), file ("o.wav") }, "no input file" },
        { "three channels", { "render", preBundle, file ("surround.wav"), file ("o.wav") }, "mono or stereo" },
        { "bad signal", { "render", preBundle, "sine:abc:-6:1", file ("o.wav") }, "bad number" },
        { "unknown signal", { "render", preBundle, "square:100:-6:1", file ("o.wav") }, "bad signal" },
        { "signal too loud", { "render", preBundle, "sine:100:6:1", file ("o.wav") }, "0 dBFS" },
        { "bad rate", { "info", preBundle, "--rate", "1000" }, "--rate" },
        { "bad block", { "info", preBundle, "--block", "0" }, "--block" },
        { "rate past 32 bits", { "info", preBundle, "--rate", "4294975296" }, "--rate must lie between 8000 and 768000" },
        { "block past 32 bits", { "info", preBundle, "--block", "4294967297" }, "--block must lie between 1 and 65536" },
        { "wav at 1 Hz", { "render", preBundle, file ("1Hz.wav"), file ("o.wav") }, "8000 to 768000 Hz" },
        { "wav at 1 MHz", { "render", preBundle, file ("1MHz.wav"), file ("o.wav") }, "8000 to 768000 Hz" },
        { "65535 channels", { "render", preBundle, file ("65535.wav"), file ("o.wav") }, "has 65535 channels" },
        { "state claiming 3.8 GB", { "render", preBundle, "silence:0.1", file ("o.wav"), "--state-in", file ("huge.state") },
          "holds 3800000000 bytes, but its text holds at most 3" },
        { "state with a negative count", { "render", preBundle, "silence:0.1", file ("o.wav"), "--state-in", file ("negative.state") },
          "without a byte count" },
        { "state nested too deep", { "render", preBundle, "silence:0.1", file ("o.wav"), "--state-in", file ("deep.state") },
          "nested too deep" },
        { "automation without a time", { "render", preBundle, "silence:0.1", file ("o.wav"), "--automate", "Mix=0:100" },
          "--automate needs NAME=FROM:TO:SECONDS[@START]" },
        { "automation of no parameter", { "render", preBundle, "silence:0.1", file ("o.wav"), "--automate", "Volume=0:1:1" },
          "no parameter named" },
        { "automation to no value", { "render", preBundle, "silence:0.1", file ("o.wav"), "--automate", "Preamp=12:99X:1" },
          "is not a value of" },
        { "unknown option", { "info", preBundle, "--loud" }, "unknown option" },
        { "unknown command", { "play", preBundle }, "bad command line" },
    };

    for (const auto& call : calls)
    {
        SCOPED_TRACE (call.what);
        const auto result = host (call.arguments);
        EXPECT_NE (result.exitCode, 0);
        // By the shell's convention a process ended by a signal reports 128 plus its number, such
        // as 139 for a segmentation fault, so a plain refusal stays below that.
        EXPECT_LT (result.exitCode, 128) << "crashed";
        EXPECT_NE (result.err.find (call.message), std::string::npos) << result.err;
        // A backward search that starts at position 0 can match at the very beginning only, so
        // this tests that the output starts with the program's name.
        EXPECT_EQ (result.err.rfind ("zarvek-host: ", 0), 0u) << result.err;
    }
}

/** Every automatable control moving or switching within a few seconds of music. */
std::vector<std::string> everyControlMoving()
{
    // The ramps last 2 or 2.5 s. The switches jump (0 seconds) at six different times from 0.3 to
    // 1.5 s, so each falls while ramps are still running and no two fall together.
    return { "--automate", "Mix=0:100:2",
             "--automate", "Output=-6:6:2.5",
             "--automate", "Input=-6:6:2",
             "--automate", "Headroom=0:24:2",
             "--automate", "Texture=0:150:2",
             "--automate", "Preamp=12:73:0@1",
             "--automate", "Low Cut Enabled=Off:On:0@1.5",
             "--automate", "Low Cut Frequency=20:400:2",
             "--automate", "Alive=Off:On:0@0.3",
             "--automate", "Realtime Neural Quality=NORMAL:HIGH:0@0.5",
             "--automate", "Bounce Quality=HIGH:NORMAL:0@0.7",
             "--automate", "Gain Match=Off:On:0@0.9" };
}

TEST_F (PreBundle, ProcessingAllocatesNothingWhileEveryControlMoves)
{
    zarvek::test::expectRenderAllocatesNothing (preBundle, file ("out.wav"), everyControlMoving());
}

// The counterpart of the test above: a plug-in known to allocate must be caught, or a count of
// zero there would mean nothing.
TEST_F (PreBundle, CountingAllocationsCatchesAPlugInThatAllocates)
{
    // Through the framework's hosting and through the plug-in's own interface.
    for (const std::string calls : { "", "--changes-in-process", "--separate-buffers" })
    {
        SCOPED_TRACE (calls);
        // Half a second at 48 kHz is 24000 samples, or 50 blocks of 480. Another length or block
        // size changes the count expected in the message below.
        std::vector<std::string> arguments { "render", ZARVEK_ALLOCATING_BUNDLE, "noise:-12:0.5", file ("out.wav"), "--block", "480",
                                             "--count-allocations" };
        // An empty string would otherwise be handed to the host as an argument of its own.
        if (! calls.empty())
            arguments.push_back (calls);
        // The plain call is used because this run has to fail, and its exit code and error text
        // are what is checked.
        const auto result = host (arguments);

        EXPECT_EQ (result.exitCode, 1);
        // 50 blocks of 480 samples, each allocating (and freeing) a holder and its vector.
        EXPECT_NE (result.err.find ("the plug-in allocated 100 and freed 100 times on the processing thread"), std::string::npos)
            << result.err;
    }
    // The same render without counting passes: the fixture's sound is fine.
    EXPECT_EQ (host ({ "render", ZARVEK_ALLOCATING_BUNDLE, "noise:-12:0.5", file ("out.wav") }).exitCode, 0);
}

TEST_F (PreBundle, MovingControlsAddNoClicks)
{
    // A steady tone rendered twice: every control still, then MIX, OUTPUT, INPUT and
    // HEADROOM sweeping while the preamp and the low cut switch. A tone's steepest step is
    // its slope at the peak (2 pi 220 / 48000 x 0.3, about 0.009 here), so a click or
    // zipper noise from a move stands out far above it; the moves change the level by a
    // few dB only.
    const std::vector<std::string> moves { "--automate", "Mix=100:50:2", "--automate", "Output=3:-3:2",
                                           "--automate", "Input=-3:3:2", "--automate", "Headroom=20:10:2",
                                           "--automate", "Preamp=12:73:0@1", "--automate", "Low Cut Enabled=Off:On:0@1.5",
                                           "--automate", "Low Cut Frequency=50:150:0@1.5" };
    // Both renders use the same tone and block size, so the moves are their one difference. INPUT
    // rises by 6 dB while OUTPUT falls by 6 dB over the same 2 s, so their sum stays at 0 dB and
    // the level keeps close to that of the still render.
    hostJson ({ "render", preBundle, "sine:220:-12:3", file ("still.wav"), "--block", "256" });
    std::vector<std::string> arguments { "render", preBundle, "sine:220:-12:3", file ("moving.wav"), "--block", "256" };
    arguments.insert (arguments.end(), moves.begin(), moves.end());
    hostJson (arguments);

    const auto still = hostJson ({ "analyse", file ("still.wav") });
    const auto moving = hostJson ({ "analyse", file ("moving.wav") });
    EXPECT_EQ (moving["nonFiniteSamples"], 0);
    // With a still step of about 0.009 the limit is near 0.0135, which leaves room for the level
    // changes but not for a jump in the waveform.
    EXPECT_LT (moving["largestStep"].get<double>(), 1.5 * still["largestStep"].get<double>());
    EXPECT_LT (moving["stepRatio"].get<double>(), 1.5 * still["stepRatio"].get<double>());
}

} // namespace
