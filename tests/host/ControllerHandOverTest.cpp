// Values a DAW hands to the plug-in's edit controller after setting them, as Ardour
// does: the controller keeps what each parameter takes and never calls the host back
// from setParamNormalized, so the host keeps every value it set.

#include "HostTool.h"

#include <string>
#include <vector>

namespace
{
using zarvek::test::hostJson;

/** A value set, and what the parameter takes of it. */
struct Value
{
    const char* name;
    double set;
    double taken;
};

struct HandOverCase
{
    const char* label;
    const char* bundle;
    /** In the order the host hands them over: a choice or switch the plug-in takes
        otherwise comes before values the host has not handed over yet. */
    std::vector<Value> values;
};

void PrintTo (const HandOverCase& c, std::ostream* os) { *os << c.label; }

const HandOverCase cases[] = {
    { "Pre", ZARVEK_PRE_BUNDLE,
      { { "Input", 0.75, 0.75 }, { "Preamp", 0.5, 4.0 / 7.0 }, { "Low Cut Frequency", 0.8, 0.8 }, { "Low Cut Enabled", 0.7, 1.0 },
        { "Headroom", 0.3, 0.3 } } },
    { "Bus", ZARVEK_BUS_BUNDLE,
      { { "Bus Drive", 0.75, 0.75 }, { "Bus Character", 0.3, 0.5 }, { "Glue", 0.2, 0.2 }, { "Sweet", 0.4, 0.0 }, { "Iron", 0.9, 0.9 } } },
};

class ControllerHandOver : public testing::TestWithParam<HandOverCase>
{
};

/** Before, the controller took the choice's and the switch's nearest values and asked
    the host to restart with kParamValuesChanged; the host read every parameter back
    from the controller, whose values for those not handed over yet were still the
    defaults: Ardour then showed, saved and sent the defaults (the PRE's Low Cut
    Enabled turned off while its frequency was automated). */
TEST_P (ControllerHandOver, TheHostKeepsEveryValueItSet)
{
    std::vector<std::string> arguments { "hand-over", GetParam().bundle };
    for (const auto& value : GetParam().values)
        arguments.insert (arguments.end(), { "--normalised", std::string (value.name) + "=" + std::to_string (value.set) });
    const auto report = hostJson (arguments);

    EXPECT_EQ (report["restartRequests"], 0);
    for (const auto& value : GetParam().values)
    {
        SCOPED_TRACE (value.name);
        const auto& parameter = report["parameters"][value.name];
        EXPECT_DOUBLE_EQ (parameter["host"].get<double>(), value.set);
        // Float parameters: the controller reports what the parameter holds, to a float's precision.
        EXPECT_NEAR (parameter["controller"].get<double>(), value.taken, 1.0e-6);
    }
}

INSTANTIATE_TEST_SUITE_P (BothBundles, ControllerHandOver, testing::ValuesIn (cases), [] (const auto& info) { return std::string (info.param.label); });
} // namespace
