// A console segment damaged under a BUS and a PRE in their own processes: the
// console comes back once nothing living relies on the damaged contents.

#include "console/SegmentLayouts.h"
#include "console/SharedSegment.h"
#include "platform/SessionObjects.h"
#include "support/ConsoleAgents.h"

#include <cctype>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/mman.h>
#include <thread>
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

/** The segments a test damages: the console's own two, and two that every instance
    holds for its whole life. */
enum class Segment
{
    compare,
    telemetry,
    directory,
    tone
};

struct SegmentDamage
{
    const char* what;
    Segment segment;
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
    const auto overwrite = [&] { EXPECT_EQ (::pwrite (fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t> (size)); };
    switch (damage)
    {
        case Damage::zeroed: overwrite(); break;
        case Damage::randomBytes:
        {
            std::mt19937 generator (24);
            for (auto& byte : bytes)
                byte = static_cast<unsigned char> (generator());
            overwrite();
            break;
        }
        case Damage::everyByteFF:
            std::fill (bytes.begin(), bytes.end(), 0xff);
            overwrite();
            break;
        case Damage::cutToNothing: EXPECT_EQ (::ftruncate (fd, 0), 0); break;
        case Damage::cutToOneByte: EXPECT_EQ (::ftruncate (fd, 1), 0); break;
    }
    ::close (fd);
}

class DamagedSegment : public zarvek::test::ConsoleAgents, public testing::WithParamInterface<SegmentDamage>
{
protected:
    struct States
    {
        json bus, pre;
    };

    /** What the segment carries works: the PRE plays in the console of the one BUS, which
        counts it alive with its level (compare, telemetry), lists it (directory), and
        sends it its PRE DRIVE of 6 dB (tone). */
    static bool works (Segment segment, const States& s)
    {
        switch (segment)
        {
            case Segment::compare:
            case Segment::telemetry:
                return s.pre["audio"]["active"].get<bool>() && s.pre["audio"]["busCount"] == 1 && s.bus["pres"]["alive"] == 1
                    && s.bus["audio"]["loadCount"] == 1;
            case Segment::directory: return preNames (s.bus) == std::vector<std::string> { "Keys" };
            case Segment::tone: return s.pre["audio"]["preDriveDb"] == 6.0;
        }
        return false;
    }

    /** Polls both until the condition holds; far more time than any period of the link. */
    States waitFor (zarvek::test::ConsoleAgentProcess& bus, zarvek::test::ConsoleAgentProcess& pre,
                    const std::function<bool (const States&)>& condition, std::chrono::milliseconds limit = 5s)
    {
        const auto giveUp = std::chrono::steady_clock::now() + limit;
        for (;;)
        {
            States states { bus.send ("state"), pre.send ("state") };
            if (condition (states) || std::chrono::steady_clock::now() > giveUp)
                return states;
            std::this_thread::sleep_for (20ms);
        }
    }

    static std::string mappingNameOf (Segment segment, std::uint64_t group)
    {
        using zarvek::console::baseNameOf;
        using zarvek::console::mappingName;
        switch (segment)
        {
            case Segment::compare: return mappingName (baseNameOf<L::Compare>(), L::Compare::spec);
            case Segment::telemetry: return mappingName (baseNameOf<L::PsuTelemetry> (group), L::PsuTelemetry::spec);
            case Segment::directory: return mappingName (baseNameOf<L::Directory>(), L::Directory::spec);
            case Segment::tone: return mappingName (baseNameOf<L::Tone>(), L::Tone::spec);
        }
        return {};
    }

    static std::size_t sizeOf (Segment segment)
    {
        switch (segment)
        {
            case Segment::compare: return L::Compare::spec.size;
            case Segment::telemetry: return L::PsuTelemetry::spec.size;
            case Segment::directory: return L::Directory::spec.size;
            case Segment::tone: return L::Tone::spec.size;
        }
        return 0;
    }
};

TEST_P (DamagedSegment, IsSetUpAfreshAndTheConsoleComesBack)
{
    const auto segment = GetParam().segment;
    const auto works = [segment] (const States& s) { return DamagedSegment::works (segment, s); };

    auto& bus = start();
    auto& pre = start();
    joinConsole (bus, pre, "Keys");
    const std::string group = bus.send ("state")["group"];
    for (auto* agent : { &bus, &pre })
        ASSERT_TRUE (agent->send ("audio start")["ok"].get<bool>());
    pre.send ("level 1 0.5");
    bus.send ("tone 6 150");
    ASSERT_TRUE (works (waitFor (bus, pre, works)));

    damageObject (mappingNameOf (segment, std::stoull (group, nullptr, 16)), sizeOf (segment), GetParam().damage);

    // The damage is seen at once; the instances' housekeeping, started only now, repairs
    // it: about once a second in each instance, and a few rounds are enough.
    ASSERT_FALSE (works (waitFor (bus, pre, [&] (const States& s) { return ! works (s); })));
    for (auto* agent : { &bus, &pre })
        ASSERT_TRUE (agent->send ("timer start")["ok"].get<bool>());

    constexpr auto repairLimit = 20s;
    EXPECT_TRUE (works (waitFor (bus, pre, works, repairLimit)));
    EXPECT_EQ (start().send ("open-segments")["opened"], json::array ({ true, true, true, true, true, true }))
        << "a new instance finds every segment fit to use";

    ASSERT_TRUE (bus.send ("ab original")["ok"].get<bool>());
    EXPECT_TRUE (waitForState (pre, [] (const json& s) { return s["audio"]["original"].get<bool>(); })["audio"]["original"].get<bool>());
    EXPECT_EQ (waitForState (bus, [] (const json& s) { return s["pres"]["acknowledged"] == 1; })["pres"]["acknowledged"], 1);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, DamagedSegment,
    testing::Values (SegmentDamage { "compare zeroed", Segment::compare, Damage::zeroed },
                     SegmentDamage { "compare random", Segment::compare, Damage::randomBytes },
                     SegmentDamage { "compare 0xFF", Segment::compare, Damage::everyByteFF },
                     SegmentDamage { "compare cut to nothing", Segment::compare, Damage::cutToNothing },
                     SegmentDamage { "compare cut to one byte", Segment::compare, Damage::cutToOneByte },
                     SegmentDamage { "telemetry 0xFF", Segment::telemetry, Damage::everyByteFF },
                     SegmentDamage { "telemetry cut to nothing", Segment::telemetry, Damage::cutToNothing },
                     SegmentDamage { "directory random", Segment::directory, Damage::randomBytes },
                     SegmentDamage { "directory 0xFF", Segment::directory, Damage::everyByteFF },
                     SegmentDamage { "tone zeroed", Segment::tone, Damage::zeroed },
                     SegmentDamage { "tone 0xFF", Segment::tone, Damage::everyByteFF }),
    [] (const auto& info)
    {
        std::string name;
        for (const char c : std::string (info.param.what))
            if (std::isalnum (static_cast<unsigned char> (c)))
                name += c;
        return name;
    });
} // namespace
