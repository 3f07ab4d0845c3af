// On/off parameters under a host that sets any value, as a validator does: what the
// plug-in shows for the host's value, what it saves and what a reopened project
// restores agree.

#include "HostTool.h"

namespace
{
using zarvek::test::hostJson;

struct Switch
{
    const char* bundle;
    const char* name;
};

void PrintTo (const Switch& s, std::ostream* os) { *os << s.name; }

class Switches : public testing::TestWithParam<Switch>
{
};

TEST_P (Switches, TakeTheNearerOfOnAndOffWhateverValueTheHostSets)
{
    // Below, at and above half way, the far ends and the smallest steps off them.
    for (const char* value : { "0.367", "0.5", "0.51", "0", "1", "0.000001", "0.999999" })
    {
        SCOPED_TRACE (value);
        const auto state = hostJson ({ "state", GetParam().bundle, "--normalised", std::string (GetParam().name) + "=" + value });
        EXPECT_TRUE (state["parametersEqual"].get<bool>()) << "the restored instance shows another value than the host set";
        EXPECT_TRUE (state["blobsEqual"].get<bool>());
    }
}

// Gain Match is left out: a one-shot, stored off by design, so "on" is never restored.
INSTANTIATE_TEST_SUITE_P (EverySwitch, Switches,
                          testing::Values (Switch { ZARVEK_PRE_BUNDLE, "Alive" }, Switch { ZARVEK_PRE_BUNDLE, "Mix Link" },
                                           Switch { ZARVEK_PRE_BUNDLE, "Low Cut Enabled" }, Switch { ZARVEK_PRE_BUNDLE, "Eco Quality" },
                                           Switch { ZARVEK_BUS_BUNDLE, "Alive" }, Switch { ZARVEK_BUS_BUNDLE, "Mix Link" },
                                           Switch { ZARVEK_BUS_BUNDLE, "Sweet" }),
                          [] (const auto& info)
                          {
                              std::string name = std::string (info.param.bundle).find ("BUS") != std::string::npos ? "Bus" : "Pre";
                              for (const char c : std::string (info.param.name))
                                  if (c != ' ')
                                      name += c;
                              return name;
                          });

TEST (OneShotSwitches, ABelowHalfWayValueReadsAndRestoresOff)
{
    for (const char* bundle : { ZARVEK_PRE_BUNDLE, ZARVEK_BUS_BUNDLE })
    {
        SCOPED_TRACE (bundle);
        EXPECT_TRUE (hostJson ({ "state", bundle, "--normalised", "Gain Match=0.367" })["equal"].get<bool>());
    }
}

TEST (ValidatorOrder, EveryParameterSetRandomlyInARandomOrderRestores)
{
    for (const char* bundle : { ZARVEK_PRE_BUNDLE, ZARVEK_BUS_BUNDLE })
        for (const char* seed : { "4242", "1", "77" })
        {
            SCOPED_TRACE (std::string (bundle) + ", seed " + seed);
            const auto state = hostJson ({ "state", bundle, "--random-parameters", seed, "--normalised", "Gain Match=0" });
            EXPECT_TRUE (state["equal"].get<bool>()) << state.dump();
        }
}
} // namespace
