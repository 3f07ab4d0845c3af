#include "HostTool.h"
#include "tools/wav/HighBand.h"

#include <algorithm>
#include <cmath>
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
    double stepRatio, highBandDb;
};

Figures figuresOf (const std::string& path)
{
    // The first 0.1 s hold the chain's own start (the glue's attack and the like) in every rendering.
    constexpr double settled = 0.1, window = 0.005;
    return { hostJson ({ "analyse", path })["stepRatio"].get<double>(), zarvek::tools::loudestHighBandDb (zarvek::test::readWav (path), settled, window) };
}

/** Jumped from the bottom to the top half a second in, and ramped over one
    second, each control moves without a click or zipper noise: the largest
    step against the rare ones (analyse's click figure) stays within 1.25 times,
    and the loudest 5 ms above 6 kHz within 3 dB (twice the energy), of the
    loudest of the control's still renderings (at the bottom, the top and, for a
    choice of three, the one between, which a ramp plays for a third of its
    length), or below -80 dBFS, far under anything heard beside the tone. Before the chain moved drive, load and iron sample by sample, a
    jump of IRON gave a click figure of 10.4 and +35 dB above 6 kHz, and a ramp
    of BUS DRIVE +5.4 dB. */
TEST_P (BusControl, JumpsAndRampsWithoutAClick)
{
    constexpr double clickFactor = 1.25, highBandMarginDb = 3.0, quietHighBandDb = -80.0;
    std::vector<const char*> stillValues { GetParam().bottom, GetParam().top };
    if (GetParam().middle != nullptr)
        stillValues.push_back (GetParam().middle);
    double stillStepRatio = 0.0, stillHighBandDb = -400.0;
    for (const auto* value : stillValues)
    {
        const auto still = figuresOf (render (std::string ("still-") + value + ".wav", { "--param", setting (value) }));
        stillStepRatio = std::max (stillStepRatio, still.stepRatio);
        stillHighBandDb = std::max (stillHighBandDb, still.highBandDb);
    }

    const std::string jump = std::string (GetParam().bottom) + ":" + GetParam().top;
    const std::pair<const char*, std::string> moves[] = { { "jump", setting (jump.c_str()) + ":0@0.5" },
                                                          { "ramp", setting (jump.c_str()) + ":1@0.2" } };
    for (const auto& [what, automation] : moves)
    {
        SCOPED_TRACE (what);
        const auto moving = figuresOf (render (std::string (what) + ".wav", { "--automate", automation }));
        EXPECT_LE (moving.stepRatio, clickFactor * stillStepRatio);
        EXPECT_LE (moving.highBandDb, std::max (stillHighBandDb + highBandMarginDb, quietHighBandDb));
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
