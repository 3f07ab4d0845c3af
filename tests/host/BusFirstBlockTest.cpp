// No glide into the BUS's first block, through the built bundle: a control
// whose automation starts away from its default is heard at its value from the
// first sample, as when the value was set before the host prepared the BUS.

#include "HostTool.h"
#include "RenderComparison.h"

namespace
{
using zarvek::test::hostJson;

const std::string busBundle = ZARVEK_BUS_BUNDLE;
/** The most the way a value arrives may move any sample. */
constexpr double tolerance = 1.0e-6;

/** A control and a value away from its default, as the host names them. */
struct StartingValue
{
    const char* name;
    const char* value;
    bool offline = false; ///< the control is heard only while the host renders
};

void PrintTo (const StartingValue& s, std::ostream* os) { *os << s.name << " at " << s.value; }

const StartingValue startingValues[] = {
    { "Bus Drive", "90" },
    { "Console Load", "100" },
    { "Iron", "150" },
    { "Glue", "0" },
    { "Output", "-12" },
    { "Bus Character", "PUNCH" },
    { "Alive", "Off" },
    { "Gain Match", "On" },
    { "Mix Link", "Off" },
    { "Sweet", "Off" },
    { "Realtime Quality", "HIGH" },
    { "Bounce Quality", "ECO", true },
    { "Console Breathe", "DEEP" },
    { "Bus Alive Amount", "400" },
    { "Sweet Amount", "200" },
};

class BusFirstBlock : public zarvek::test::BundleTest, public testing::WithParamInterface<StartingValue>
{
protected:
    zarvek::test::Audio render (const std::string& name, std::vector<std::string> options)
    {
        std::vector<std::string> arguments { "render", busBundle, "music:-6:1", file (name), "--block", "512" };
        if (GetParam().offline)
            arguments.push_back ("--offline");
        arguments.insert (arguments.end(), options.begin(), options.end());
        hostJson (arguments);
        return zarvek::test::readWav (file (name));
    }
};

/** The host sends the automation's first value before the first process
    call, or inside it as the call's parameter changes (as Ardour does). */
TEST_P (BusFirstBlock, AValueSentWithTheFirstCallIsTakenAtOnce)
{
    const auto& s = GetParam();
    const auto setBeforehand = render ("set.wav", { "--param", std::string (s.name) + "=" + s.value });
    const std::string automation = std::string (s.name) + "=" + s.value + ":" + s.value + ":0";
    struct Delivery
    {
        const char* what;
        std::vector<std::string> options;
    };
    for (const auto& delivery : { Delivery { "before the first call", { "--automate", automation } },
                                  Delivery { "inside the first call", { "--changes-in-process", "--automate", automation } } })
    {
        SCOPED_TRACE (delivery.what);
        EXPECT_LE (zarvek::test::largestDifference (setBeforehand, render ("sent.wav", delivery.options)), tolerance);
    }
}

INSTANTIATE_TEST_SUITE_P (Controls, BusFirstBlock, testing::ValuesIn (startingValues),
                          [] (const auto& info)
                          {
                              std::string name;
                              for (const char c : std::string (info.param.name))
                                  if (c != ' ')
                                      name += c;
                              return name;
                          });
} // namespace
