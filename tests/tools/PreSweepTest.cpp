#include "support/processes/Command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace
{
zarvek::test::CommandResult sweep (std::vector<std::string> arguments)
{
    arguments.insert (arguments.begin(), ZARVEK_PRE_SWEEP);
    return zarvek::test::runCommand (arguments);
}

/** The fine sweep across the input where "12" with Alive on once switched its
    tanh pre-shaping on whole (+16.2 dB, where the energy above 6 kHz jumped
    from -87 to -46 dBFS): 61 steps of 0.01 dB, and between neighbours the
    energy now moves by a fraction of a dB. */
TEST (PreSweep, FollowsTheInputInHundredthsOfADecibelWithoutAJump)
{
    const auto result = sweep ({ "--preamp", "12", "--alive", "on", "--from", "15.9", "--to", "16.5", "--curve" });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    const auto line = nlohmann::json::parse (result.out);
    EXPECT_EQ (line["preamp"], "12");
    EXPECT_EQ (line["alive"], true);
    const auto& curve = line["curve"];
    ASSERT_EQ (curve.size(), 61u);
    EXPECT_NEAR (curve[1][0].get<double>() - curve[0][0].get<double>(), 0.01, 1.0e-9);
    EXPECT_LT (std::abs (line["largestJumpDb"].get<double>()), 1.0);
}

TEST (PreSweep, BadArgumentsEndInOneClearLineAndTheUsage)
{
    struct Case
    {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case cases[] = {
        { { "--alive", "maybe" }, "--alive takes on or off" },
        { { "--step", "0.5" }, "--step must lie above 0" },
        { { "--from", "3", "--to", "2" }, "--from first" },
        { { "--from", "-30" }, "--from and --to must lie in -24..24" },
        { { "--from", "loud" }, "--from needs a number" },
        { { "--preamp", "XX" }, "is not a value of \"Preamp\"" },
        { { "--volume" }, "unexpected argument" },
    };
    for (const auto& c : cases)
    {
        const auto result = sweep (c.arguments);
        EXPECT_EQ (result.exitCode, 1) << c.message;
        EXPECT_EQ (result.err.rfind ("pre-sweep: ", 0), 0u) << result.err;
        EXPECT_NE (result.err.find (c.message), std::string::npos) << result.err;
        EXPECT_NE (result.err.find ("usage: pre-sweep"), std::string::npos);
    }
}
} // namespace
