// The program list as a VST3 host reads it through the controller's unit information:
// each plug-in has one list of one program, and the program has a name (a program
// without one fails the reference validator's program scan).

#include "HostTool.h"

namespace
{
using json = nlohmann::json;

struct ProgramListCase
{
    const char* what;
    const char* bundle;
    const char* programName; ///< the product's initial preset
};

void PrintTo (const ProgramListCase& c, std::ostream* os) { *os << c.what; }

class ProgramList : public testing::TestWithParam<ProgramListCase>
{
};

TEST_P (ProgramList, HoldsOneNamedProgramThatTheRootUnitLists)
{
    const auto report = zarvek::test::hostJson ({ "programs", GetParam().bundle });

    ASSERT_EQ (report["programLists"].size(), 1u) << report.dump();
    const auto& list = report["programLists"][0];
    EXPECT_EQ (list["programs"], json::array ({ GetParam().programName }));

    // A host finds the list through the root unit (id 0), the only unit of either plug-in.
    ASSERT_EQ (report["units"].size(), 1u) << report.dump();
    EXPECT_EQ (report["units"][0]["id"], 0);
    EXPECT_EQ (report["units"][0]["programListId"], list["id"]);
}

INSTANTIATE_TEST_SUITE_P (Bundles, ProgramList,
                          testing::Values (ProgramListCase { "PRE", ZARVEK_PRE_BUNDLE, "Init PRE" },
                                           ProgramListCase { "BUS", ZARVEK_BUS_BUNDLE, "Init BUS" }),
                          [] (const auto& info) { return std::string (info.param.what); });
} // namespace
