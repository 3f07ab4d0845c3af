#include "HostTool.h"
#include "RenderComparison.h"
#include "tools/wav/HighBand.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <vector>

// Every BUS control moved as a host's automation moves it, and the DC each
// setting leaves, through the built bundle: a 100 Hz tone at -12 dBFS, 48 kHz,
// where a click or zipper noise has nowhere to hide.

namespace
{
using zarvek::test::Audio;
using zarvek::test::hostJson;

const std::string busBundle = ZARVEK_BUS_BUNDLE;
const std::string tone = "sine:100:-12:1.3";
constexpr int rate = 48000;
constexpr int period = rate / 100; ///< samples of one period of the tone

/** A control from the bottom of its range to the top, as the host names them. */
struct Control
{
    const char* name;
    const char* bottom;
    const char* top;
    bool offline = false; ///< the control is heard only while the host renders
    const char* middle = nullptr; ///< a choice between the two that a ramp plays for a while
};

const Control controls[] = {
    { "Bus Drive", "0", "100" },
    { "Console Load", "0", "100" },
    { "Iron", "0", "150" },
    { "Glue", "0", "100" },
    { "Output", "-12", "12" },
    { "Bus Character", "OPEN", "PUNCH", false, "IRON" },
    { "Alive", "Off", "On" },
    { "Gain Match", "Off", "On" },
    { "Mix Link", "Off", "On" },
    { "Sweet", "Off", "On" },
    { "Meter View", "LEVEL", "IMAGE", false, "LOUDNESS" },
    { "Realtime Quality", "ECO", "HIGH", false, "NORMAL" },
    { "Bounce Quality", "ECO", "HIGH", true, "NORMAL" },
    { "Console Breathe", "OFF", "DEEP", false, "SOFT" },
    { "Pre Drive", "0", "24" },
    { "Pre Alive Amount", "0", "400" },
    { "Bus Alive Amount", "0", "400" },
    { "Sweet Amount", "0", "200" },
};

std::string testName (const testing::TestParamInfo<Control>& info)
{
    std::string name = info.param.name;
    name.erase (std::remove (name.begin(), name.end(), ' '), name.end());
    return name;
}

class BusControl : public zarvek::test::BundleTest, public testing::WithParamInterface<Control>
{
protected:
    /** The tone through the bundle with the options; returns the file. */
    std::string render (const std::string& name, std::vector<std::string> options)
    {
        std::vector<std::string> arguments { "render", busBundle, tone, file (name) };
        if (GetParam().offline)
            arguments.push_back ("--offline");
        arguments.insert (arguments.end(), options.begin(), options.end());
        hostJson (arguments);
        return file (name);
    }

    std::string setting (const char* value) const { return std::string (GetParam().name) + "=" + value; }
};

/** The click and high-band figures of a rendering. */
struct Figures
{
    double stepRatio = 0.0, highBandDb = -400.0;

    /** The louder of each figure. */
    Figures loudest (const Figures& other) const noexcept
    {
        return { std::max (stepRatio, other.stepRatio), std::max (highBandDb, other.highBandDb) };
    }
};

Figures figuresOf (const std::string& path)
{
    // The first 0.1 s hold the chain's own start (the glue's attack and the like) in every rendering.
    constexpr double settled = 0.1, window = 0.005;
    return { hostJson ({ "analyse", path })["stepRatio"].get<double>(), zarvek::tools::loudestHighBandDb (zarvek::test::readWav (path), settled, window) };
}

/** Below this the loudest 5 ms above 6 kHz lie far under anything heard beside the tone (dBFS). */
constexpr double quietHighBandDb = -80.0;

/** A move makes no click or zipper noise: the largest step against the rare
    ones (analyse's click figure) stays within 1.25 times, and the loudest 5 ms
    above 6 kHz within 3 dB (twice the energy), of the loudest still rendering's,
    or below the quiet level. */
void expectNoClick (const Figures& still, const Figures& moving, double quietDb = quietHighBandDb)
{
    constexpr double clickFactor = 1.25, highBandMarginDb = 3.0;
    EXPECT_LE (moving.stepRatio, clickFactor * still.stepRatio);
    EXPECT_LE (moving.highBandDb, std::max (still.highBandDb + highBandMarginDb, quietDb));
}

/** Jumped from the bottom to the top half a second in, and ramped over one
    second, each control moves without a click or zipper noise against the
    loudest of the control's still renderings (at the bottom, the top and, for
    a choice of three, the one between, which a ramp plays for a third of its
    length). Before the chain moved drive, load and iron sample by sample, a
    jump of IRON gave a click figure of 10.4 and +35 dB above 6 kHz, and a ramp
    of BUS DRIVE +5.4 dB. */
TEST_P (BusControl, JumpsAndRampsWithoutAClick)
{
    std::vector<const char*> stillValues { GetParam().bottom, GetParam().top };
    if (GetParam().middle != nullptr)
        stillValues.push_back (GetParam().middle);
    Figures still;
    for (const auto* value : stillValues)
        still = still.loudest (figuresOf (render (std::string ("still-") + value + ".wav", { "--param", setting (value) })));

    const std::string jump = std::string (GetParam().bottom) + ":" + GetParam().top;
    const std::pair<const char*, std::string> moves[] = { { "jump", setting (jump.c_str()) + ":0@0.5" },
                                                          { "ramp", setting (jump.c_str()) + ":1@0.2" } };
    for (const auto& [what, automation] : moves)
    {
        SCOPED_TRACE (what);
        expectNoClick (still, figuresOf (render (std::string (what) + ".wav", { "--automate", automation })));
    }
}

/** The largest channel mean, in dBFS, over whole periods of the tone from 1 s
    on, when the chain's start has long settled. */
double dcDb (const std::string& path)
{
    const auto audio = zarvek::test::readWav (path);
    const int from = rate;
    const int length = (audio.numSamples() - from) / period * period;
    double largest = 1.0e-12;
    for (const auto& channel : audio.channels)
    {
        double sum = 0.0;
        for (int n = from; n < from + length; ++n)
            sum += channel[static_cast<size_t> (n)];
        largest = std::max (largest, std::abs (sum / length));
    }
    return 20.0 * std::log10 (largest);
}

/** At the top of each control the tone leaves no more than -60 dBFS of DC (the
    saturator, the model and the glue's tanh each take off what they make);
    with every control at its top it was 0.07 (-22 dBFS). */
TEST_P (BusControl, AtItsTopTheBusCarriesNoDc)
{
    EXPECT_LT (dcDb (render ("top.wav", { "--param", setting (GetParam().top) })), -60.0);
}

INSTANTIATE_TEST_SUITE_P (EveryControl, BusControl, testing::ValuesIn (controls), testName);

struct LowTone
{
    int hertz;
    int dbfs;
};

void PrintTo (const LowTone& t, std::ostream* os) { *os << t.hertz << " Hz at " << t.dbfs << " dBFS"; }

class BusOutputJump : public zarvek::test::BundleTest, public testing::WithParamInterface<LowTone>
{
};

/** Output jumped from -12 to +12 dB half a second into a low tone (where
    the tones are near their peaks) adds nothing above 6 kHz: within 3 dB of
    the still renderings there, however far under the quiet level. Handed a new
    value as a step, the gain's 18 ms one-pole started at its full slope, and
    that corner rang through everything above 6 kHz: the loudest 5 ms there
    stood 21 dB over the still renderings' on a 60 Hz tone at -12 dBFS (at
    -85 dBFS), 8 dB at -9 dBFS, 15 and 5 dB at 100 Hz, 11 dB and none at 200 Hz.
    Handed the value along a 1 ms ramp, its slope starts from nothing. */
TEST_P (BusOutputJump, AddsNothingAboveSixKilohertzOnALowTone)
{
    constexpr double anyLevelDb = -400.0;
    const auto tone = "sine:" + std::to_string (GetParam().hertz) + ":" + std::to_string (GetParam().dbfs) + ":1.3";
    const auto render = [&] (const std::string& name, const std::vector<std::string>& options)
    {
        // In calls of 64 samples the jump lands at 0.5 s itself.
        std::vector<std::string> arguments { "render", busBundle, tone, file (name), "--block", "64" };
        arguments.insert (arguments.end(), options.begin(), options.end());
        hostJson (arguments);
        return figuresOf (file (name));
    };
    const auto still = render ("bottom.wav", { "--param", "Output=-12" }).loudest (render ("top.wav", { "--param", "Output=12" }));
    expectNoClick (still, render ("jump.wav", { "--automate", "Output=-12:12:0@0.5" }), anyLevelDb);
}

INSTANTIATE_TEST_SUITE_P (LowTones, BusOutputJump,
                          testing::Values (LowTone { 60, -12 }, LowTone { 60, -9 }, LowTone { 100, -12 }, LowTone { 100, -9 }, LowTone { 200, -12 },
                                           LowTone { 200, -9 }),
                          [] (const testing::TestParamInfo<LowTone>& info)
                          { return std::to_string (info.param.hertz) + "HzAtMinus" + std::to_string (-info.param.dbfs) + "Dbfs"; });

using BusOutputRamp = zarvek::test::BundleTest;

/** Output ramped by 24 dB over 0.2 s (the host sending a value every 16
    samples) on a steady level with every other stage at rest, where the chain
    is a delay and the output gain: while the ramp runs steadily (its last
    0.1 s, when the gain's 18 ms lag has settled into a constant offset in dB),
    the output in dB lies on a straight line, with a 100 Hz line in it at most
    -100 dBc. While the controls moved once per 10 ms hop, the ramp came in
    1.2 dB stairs and the line stood at -52 dBc. */
TEST_F (BusOutputRamp, HasNoLineAtTheHopRate)
{
    constexpr float level = 0.25f;
    constexpr double lineHz = 100.0, from = 0.4;
    constexpr int length = rate / 10; // ten periods of the line
    Audio steady;
    steady.sampleRate = rate;
    steady.channels.assign (2, std::vector<float> (static_cast<size_t> (rate), level));
    zarvek::test::writeWav (file ("steady.wav"), steady);
    hostJson ({ "render", busBundle, file ("steady.wav"), file ("ramp.wav"), "--block", "16", "--param", "Bus Drive=0", "--param", "Iron=0",
                "--param", "Glue=0", "--param", "Console Load=0", "--param", "Sweet=Off", "--automate", "Output=-12:12:0.2@0.3" });
    const auto ramp = zarvek::test::readWav (file ("ramp.wav"));

    // The output in dB less its straight line (least squares over the stretch).
    std::vector<double> db (static_cast<size_t> (length));
    const auto first = static_cast<size_t> (from * rate);
    for (size_t n = 0; n < db.size(); ++n)
        db[n] = 20.0 * std::log10 (ramp.channels[0][first + n] / level);
    const double meanN = (length - 1) / 2.0;
    double meanDb = 0.0, covariance = 0.0, variance = 0.0;
    for (const double d : db)
        meanDb += d / length;
    for (size_t n = 0; n < db.size(); ++n)
    {
        covariance += (static_cast<double> (n) - meanN) * (db[n] - meanDb);
        variance += (static_cast<double> (n) - meanN) * (static_cast<double> (n) - meanN);
    }
    const double slope = covariance / variance;

    // Its 100 Hz part, over whole periods: a ripple of A dB modulates the tone's
    // amplitude by A ln 10 / 20, half of that in each sideband.
    double re = 0.0, im = 0.0;
    for (size_t n = 0; n < db.size(); ++n)
    {
        const double residual = db[n] - meanDb - slope * (static_cast<double> (n) - meanN);
        const double phase = 2.0 * M_PI * lineHz * static_cast<double> (n) / rate;
        re += residual * std::cos (phase);
        im += residual * std::sin (phase);
    }
    const double rippleDb = 2.0 * std::hypot (re, im) / length;
    const double sidebandDbc = 20.0 * std::log10 (rippleDb * std::log (10.0) / 40.0);
    EXPECT_LT (sidebandDbc, -100.0);
}

/** A control switched at one sample, as the host names it. */
struct Switch
{
    const char* name;
    const char* from;
    const char* to;
};

void PrintTo (const Switch& s, std::ostream* os) { *os << s.name << " " << s.from << " to " << s.to; }

class BusSwitch : public zarvek::test::BundleTest, public testing::WithParamInterface<Switch>
{
protected:
    /** Music through the bundle, the control at `from` and, when switchAt is
        given, switched to `to` at that sample: the value comes inside the call
        that starts there, as Ardour hands it over. */
    Audio render (const std::string& name, std::optional<int> switchAt = std::nullopt)
    {
        std::vector<std::string> arguments { "render", busBundle, "music:-6:1.6", file (name), "--block", std::to_string (callLength),
                                             "--changes-in-process" };
        const auto& s = GetParam();
        std::ostringstream automation;
        automation.precision (17);
        automation << s.name << "=" << s.from << ":" << (switchAt ? s.to : s.from) << ":0";
        // Half a sample before the call that starts there: the host's clock never rounds past it.
        if (switchAt)
            automation << "@" << (*switchAt - 0.5) / rate;
        arguments.insert (arguments.end(), { "--automate", automation.str() });
        hostJson (arguments);
        return zarvek::test::readWav (file (name));
    }

    static constexpr int callLength = 4;
};

/** Switched at samples that lie inside one 10 ms analysis hop (72,192 and 100
    samples later, both between 72,000 and 72,480), each control is heard from
    where it comes: the first sample that differs from the still render moves
    with the switch, give or take one control step (1 ms at most, 48 samples
    here), and never comes before it. Output starts moving within that 1 ms of
    its sample. When the controls were read at the hops, both switches were
    heard from 72,480 on. */
TEST_P (BusSwitch, IsHeardFromTheSampleItComesWith)
{
    constexpr int switchAt = 72192, later = 100, step = 48;
    static_assert (switchAt % callLength == 0 && later % callLength == 0);
    const auto still = render ("still.wav");
    const int heard = zarvek::test::firstDifferentSample (still, render ("switched.wav", switchAt));
    const int heardLater = zarvek::test::firstDifferentSample (still, render ("later.wav", switchAt + later));

    EXPECT_GE (heard, switchAt);
    EXPECT_NEAR (heardLater - heard, later, step - 1);
    if (std::string (GetParam().name) == "Output")
        EXPECT_LT (heard - switchAt, step);
}

const Switch switches[] = {
    { "Output", "0", "-6" },         { "Glue", "55", "100" },           { "Iron", "100", "150" },
    { "Sweet Amount", "100", "200" }, { "Bus Alive Amount", "100", "400" }, { "Console Breathe", "OFF", "DEEP" },
    { "Bus Drive", "10", "90" },      { "Console Load", "50", "100" },     { "Bus Character", "OPEN", "PUNCH" },
};

INSTANTIATE_TEST_SUITE_P (AtOneSample, BusSwitch, testing::ValuesIn (switches),
                          [] (const testing::TestParamInfo<Switch>& info) { return zarvek::test::alphanumericNameOf (info.param.name); });

using BusDc = zarvek::test::BundleTest;

/** At the defaults below -80 dBFS (it was -63), and with every control at its
    top at once below -60 dBFS. Gain Match is left out: it acts once, moving
    Output whenever the message thread hands its result over, and a tone whose
    level falls by 20 dB within the measured periods has a mean of its own. */
TEST_F (BusDc, AtTheDefaultsAndWithEveryControlAtItsTop)
{
    hostJson ({ "render", busBundle, tone, file ("defaults.wav") });
    EXPECT_LT (dcDb (file ("defaults.wav")), -80.0);

    std::vector<std::string> arguments { "render", busBundle, tone, file ("top.wav") };
    for (const auto& control : controls)
        if (! control.offline && std::string (control.name) != "Gain Match")
        {
            arguments.push_back ("--param");
            arguments.push_back (std::string (control.name) + "=" + control.top);
        }
    hostJson (arguments);
    EXPECT_LT (dcDb (file ("top.wav")), -60.0);
}
} // namespace
