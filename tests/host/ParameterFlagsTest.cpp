// The parameters as a VST3 host reads them from the plug-in's edit controller: every
// choice is a list with its steps and their names, so that hosts draw its automation in
// steps; switches and continuous values are not lists.

#include "HostTool.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using json = nlohmann::json;
using Steps = std::vector<std::string>;

struct Bundle
{
    const char* what;
    const char* bundle;
    /** Every choice with its names, from the parameter tables. */
    std::map<std::string, Steps> choices;
    /** Every on/off parameter, the framework's Bypass among them. */
    std::set<std::string> switches;
};

void PrintTo (const Bundle& c, std::ostream* os) { *os << c.what; }

const Bundle bundles[] = {
    { "PRE",
      ZARVEK_PRE_BUNDLE,
      {
          { "Preamp", { "12", "TR", "GR", "P1", "73", "25", "RED", "4K" } },
          { "Low Cut", { "OFF", "30 Hz", "40 Hz", "50 Hz", "60 Hz", "70 Hz", "80 Hz", "100 Hz", "120 Hz", "160 Hz", "220 Hz", "300 Hz", "400 Hz" } },
          { "Low Cut Slope", { "6 dB/oct", "12 dB/oct", "Bessel 12 dB/oct" } },
          { "Realtime Neural Quality", { "NORMAL", "HIGH" } },
          { "Bounce Quality", { "ECO", "NORMAL", "HIGH" } },
      },
      { "Eco Quality", "Alive", "Mix Link", "Gain Match", "Low Cut Enabled", "Bypass" } },
    { "BUS",
      ZARVEK_BUS_BUNDLE,
      {
          { "Bus Character", { "OPEN", "IRON", "PUNCH" } },
          { "Meter View", { "LEVEL", "LOUDNESS", "IMAGE" } },
          { "Realtime Quality", { "ECO", "NORMAL", "HIGH" } },
          { "Bounce Quality", { "ECO", "NORMAL", "HIGH" } },
          { "Console Breathe", { "OFF", "SOFT", "DEEP" } },
      },
      { "Alive", "Gain Match", "Mix Link", "Sweet", "Bypass" } },
};

bool has (const json& flags, const char* flag)
{
    return std::find (flags.begin(), flags.end(), flag) != flags.end();
}

class ParameterFlags : public testing::TestWithParam<Bundle>
{
};

TEST_P (ParameterFlags, ChoicesAreListsOfTheirNamesAndNothingElseIs)
{
    const auto& c = GetParam();
    const auto parameters = zarvek::test::hostJson ({ "info", c.bundle })["parameters"];
    ASSERT_FALSE (parameters.empty());

    std::set<std::string> listed;
    for (const auto& parameter : parameters)
    {
        const auto name = parameter["name"].get<std::string>();
        const auto& flags = parameter["flags"];
        SCOPED_TRACE (name + ": " + parameter.dump());
        EXPECT_TRUE (has (flags, "automate"));
        EXPECT_EQ (has (flags, "bypass"), name == "Bypass");

        if (const auto choice = c.choices.find (name); choice != c.choices.end())
        {
            listed.insert (name);
            EXPECT_TRUE (has (flags, "list"));
            EXPECT_EQ (parameter["stepCount"], choice->second.size() - 1);
            EXPECT_EQ (parameter["stepTexts"], json (choice->second));
        }
        else
        {
            EXPECT_FALSE (has (flags, "list"));
            // A switch has its two steps; a continuous value, however finely the framework
            // snaps it, none: hosts draw it as a line.
            EXPECT_EQ (parameter["stepCount"], c.switches.count (name) > 0 ? 1 : 0);
        }
    }
    EXPECT_EQ (listed.size(), c.choices.size()) << "a choice the plug-in does not show";
}

INSTANTIATE_TEST_SUITE_P (Bundles, ParameterFlags, testing::ValuesIn (bundles), [] (const auto& info) { return std::string (info.param.what); });
} // namespace
