// The BUS does not magnify rounding, through the built bundle: a programme one
// float step apart at one sample comes out no further apart than the chain's
// own gain carries a step that small, so two machines whose arithmetic rounds
// differently (their transforms' kernels, their vector widths) sound the same.

#include "HostTool.h"
#include "RenderComparison.h"

#include <cmath>

namespace
{
using zarvek::test::hostJson;

const std::string busBundle = ZARVEK_BUS_BUNDLE;
constexpr int rate = 48000;

struct Settings
{
    const char* what;
    std::vector<std::string> options;
    double boundDbfs; ///< the most a float step at the input may move the output
};

void PrintTo (const Settings& s, std::ostream* os) { *os << s.what; }

constexpr double stepBoundDbfs = -120.0;

/** The drive, iron and glue working in every row. The transformer model runs
    in floats: any change at its input changes its layers' rounding over its
    whole reach, which comes out about 30 dB above a float step (-132 dBFS at
    the defaults for a step of -163 dBFS, about what the model's own
    rounding is). With "drive" at its top the convolution's transforms spread
    the step over their frames first (-145 dBFS alone), the model carries that
    to -124 dBFS and glue's make-up to about -119 dBFS: the sound's own
    arithmetic, which no decision or recursion of the chain adds to. */
const Settings settings[] = {
    { "the defaults", {}, stepBoundDbfs },
    { "every stage working hard",
      { "--param", "Bus Drive=80", "--param", "Glue=100", "--param", "Iron=150", "--param", "Console Load=100", "--param",
        "Console Breathe=DEEP", "--param", "Bus Alive Amount=400", "--param", "Bus Character=PUNCH", "--param", "Sweet Amount=200" },
      stepBoundDbfs },
    { "drive at its top", { "--param", "Bus Drive=100" }, -114.0 },
    { "drive at its top, ECO", { "--param", "Bus Drive=100", "--param", "Realtime Quality=ECO" }, -114.0 },
};

class BusRounding : public zarvek::test::BundleTest, public testing::WithParamInterface<Settings>
{
protected:
    zarvek::test::Audio render (const std::string& input, const std::string& name)
    {
        std::vector<std::string> arguments { "render", busBundle, input, file (name) };
        arguments.insert (arguments.end(), GetParam().options.begin(), GetParam().options.end());
        hostJson (arguments);
        return zarvek::test::readWav (file (name));
    }
};

/** One sample of music a float step higher moves the output by less than
    -120 dBFS (-114 dBFS with "drive" at its top, see the table). Each stage
    but the model alone keeps such a step at -135 to -170 dBFS; the sweet
    filters' float recursions turned it into a residual of about -85 dBFS for
    good as soon as a stage before them passed the step on. */
TEST_P (BusRounding, AFloatStepAtTheInputStaysAFloatStep)
{
    constexpr int steppedAt = rate * 3 / 10;

    // The host's music as the bypassed BUS hands it back (delayed by its latency, to the bit).
    hostJson ({ "render", busBundle, "music:-6:1.5", file ("music.wav"), "--bypass" });
    auto stepped = zarvek::test::readWav (file ("music.wav"));
    auto& sample = stepped.channels[0][static_cast<size_t> (steppedAt)];
    ASSERT_NE (sample, 0.0f);
    sample = std::nextafter (sample, 2.0f * sample);
    zarvek::test::writeWav (file ("stepped.wav"), stepped);

    const auto reference = render (file ("music.wav"), "reference.wav");
    const auto moved = render (file ("stepped.wav"), "moved.wav");
    EXPECT_GE (zarvek::test::firstDifferentSample (reference, moved), steppedAt);
    EXPECT_LT (20.0 * std::log10 (zarvek::test::largestDifference (reference, moved)), GetParam().boundDbfs);
}

INSTANTIATE_TEST_SUITE_P (Settings, BusRounding, testing::ValuesIn (settings),
                          [] (const auto& info) { return zarvek::test::alphanumericNameOf (info.param.what); });
} // namespace
