// A console segment damaged under a BUS and a PRE in their own processes: the
// console comes back once nothing living relies on the damaged contents.

#include "console/SegmentLayouts.h"
#include "console/SharedSegment.h"
#include "platform/SessionObjects.h"
#include "support/ConsoleAgents.h"

#include <cctype>
#include <fcntl.h>
#include <random>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace
{
using json = nlohmann::json;
namespace L = zarvek::console::layout;
using namespace std::chrono_literals;

enum class Damage
{
    zeroed,
    randomBytes,
    everyByteFF,
    cutToNothing,
    cutToOneByte
};

struct SegmentDamage
{
    const char* what;
    bool telemetry; ///< the console's PSU telemetry segment, else the compare segment
    Damage damage;
};

void PrintTo (const SegmentDamage& c, std::ostream* os) { *os << c.what; }

/** Damages a segment's shared object through its file, as a stray process could,
    without mapping it here: this process takes no part in the console. */
void damageObject (const std::string& mappingName, std::size_t size, Damage damage)
{
    const auto objectName = zarvek::platform::sessionObjectName (mappingName);
    const int fd = ::shm_open (objectName.c_str(), O_RDWR, 0);
    ASSERT_GE (fd, 0) << objectName;

    std::vector<unsigned char> bytes (size);
    switch (damage)
    {
        case Damage::zeroed: break;
        case Damage::randomBytes:
        {
            std::mt19937 generator (24);
            for (auto& byte : bytes)
                byte = static_cast<unsigned char> (generator());
            break;
        }
        case Damage::everyByteFF: std::fill (bytes.begin(), bytes.end(), 0xff); break;
        case Damage::cutToNothing: EXPECT_EQ (::ftruncate (fd, 0), 0); break;
        case Damage::cutToOneByte: EXPECT_EQ (::ftruncate (fd, 1), 0); break;
    }
    if (damage != Damage::cutToNothing && damage != Damage::cutToOneByte)
        EXPECT_EQ (::pwrite (fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t> (size));
    ::close (fd);
}

class DamagedSegment : public zarvek::test::ConsoleAgents, public testing::WithParamInterface<SegmentDamage>
{
protected:
    /** The PRE sees one BUS and plays in its console; the BUS counts it alive and its level. */
    static bool preIsInTheConsole (const json& pre) { return pre["audio"]["active"].get<bool>() && pre["audio"]["busCount"] == 1; }
    static bool busCountsThePre (const json& bus) { return bus["pres"]["alive"] == 1 && bus["audio"]["loadCount"] == 1; }
};

TEST_P (DamagedSegment, IsSetUpAfreshAndTheConsoleComesBack)
{
    auto& bus = start();
    auto& pre = start();
    joinConsole (bus, pre, "Keys");
    const std::string group = bus.send ("state")["group"];
    for (auto* agent : { &bus, &pre })
        ASSERT_TRUE (agent->send ("audio start")["ok"].get<bool>());
    pre.send ("level 1 0.5");
    ASSERT_TRUE (preIsInTheConsole (waitForState (pre, preIsInTheConsole)));
    ASSERT_TRUE (busCountsThePre (waitForState (bus, busCountsThePre)));

    if (GetParam().telemetry)
        damageObject (zarvek::console::mappingName (zarvek::console::baseNameOf<L::PsuTelemetry> (std::stoull (group, nullptr, 16)), L::PsuTelemetry::spec),
                      L::PsuTelemetry::spec.size, GetParam().damage);
    else
        damageObject (zarvek::console::mappingName (zarvek::console::baseNameOf<L::Compare>(), L::Compare::spec), L::Compare::spec.size, GetParam().damage);

    // The damage is seen at once; the instances' housekeeping, started only now, repairs
    // it: about once a second in each instance, and a few rounds are enough.
    const auto broken = [] (const json& s) { return ! busCountsThePre (s); };
    ASSERT_TRUE (broken (waitForState (bus, broken)));
    for (auto* agent : { &bus, &pre })
        ASSERT_TRUE (agent->send ("timer start")["ok"].get<bool>());

    constexpr auto repairLimit = 20s;
    EXPECT_TRUE (preIsInTheConsole (waitForState (pre, preIsInTheConsole, repairLimit)));
    EXPECT_TRUE (busCountsThePre (waitForState (bus, busCountsThePre, repairLimit)));

    ASSERT_TRUE (bus.send ("ab original")["ok"].get<bool>());
    EXPECT_TRUE (waitForState (pre, [] (const json& s) { return s["audio"]["original"].get<bool>(); })["audio"]["original"].get<bool>());
    EXPECT_EQ (waitForState (bus, [] (const json& s) { return s["pres"]["acknowledged"] == 1; })["pres"]["acknowledged"], 1);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, DamagedSegment,
    testing::Values (SegmentDamage { "compare zeroed", false, Damage::zeroed },
                     SegmentDamage { "compare random", false, Damage::randomBytes },
                     SegmentDamage { "compare 0xFF", false, Damage::everyByteFF },
                     SegmentDamage { "compare cut to nothing", false, Damage::cutToNothing },
                     SegmentDamage { "compare cut to one byte", false, Damage::cutToOneByte },
                     SegmentDamage { "telemetry 0xFF", true, Damage::everyByteFF },
                     SegmentDamage { "telemetry cut to nothing", true, Damage::cutToNothing }),
    [] (const auto& info)
    {
        std::string name;
        for (const char c : std::string (info.param.what))
            if (std::isalnum (static_cast<unsigned char> (c)))
                name += c;
        return name;
    });
} // namespace
