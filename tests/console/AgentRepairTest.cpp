// A console segment damaged or cut short under a BUS and a PRE in their own processes:
// the console comes back, living and new instances meet in it again, and what each
// segment carries works.

#include "console/SegmentLayouts.h"
#include "console/SharedSegment.h"
#include "platform/SessionObjects.h"
#include "support/ConsoleAgents.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace
{
using json = nlohmann::json;
namespace L = zarvek::console::layout;

enum class Damage
{
    header,
    zeroed,
    randomBytes,
    everyByteFF,
    cutToNothing,
    cutToOneByte,
    cutToHalf
};

enum class Segment
{
    directory,
    disconnect,
    retirement,
    modelLink,
    tone,
    compare,
    telemetry
};

struct SegmentDamage
{
    std::string what;
    Segment segment;
    Damage damage;
};

void PrintTo (const SegmentDamage& c, std::ostream* os) { *os << c.what; }

bool isCut (Damage damage)
{
    return damage == Damage::cutToNothing || damage == Damage::cutToOneByte || damage == Damage::cutToHalf;
}

/** What a header damage overwrites: the first 16 bytes, the whole header of the directory
    and the retirement list, and the first slot's owner of the disconnect and model-link
    segments behind their 8-byte headers. */
constexpr std::size_t damagedHeaderBytes = 16;

/** Damages a segment's shared object through its file, as a stray process could,
    without mapping it here: this process takes no part in the console. */
void damageObject (const std::string& mappingName, std::size_t size, Damage damage)
{
    const auto objectName = zarvek::platform::sessionObjectName (mappingName);
    const int fd = ::shm_open (objectName.c_str(), O_RDWR, 0);
    ASSERT_GE (fd, 0) << objectName;

    std::vector<unsigned char> bytes (size);
    const auto overwrite = [&] { EXPECT_EQ (::pwrite (fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t> (bytes.size())); };
    const auto cutTo = [&] (std::size_t length) { EXPECT_EQ (::ftruncate (fd, static_cast<off_t> (length)), 0); };
    switch (damage)
    {
        case Damage::header:
            bytes.assign (damagedHeaderBytes, 0xa5);
            overwrite();
            break;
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
        case Damage::cutToNothing: cutTo (0); break;
        case Damage::cutToOneByte: cutTo (1); break;
        case Damage::cutToHalf: cutTo (size / 2); break;
    }
    ::close (fd);
}

const L::SegmentSpec& specOf (Segment segment)
{
    switch (segment)
    {
        case Segment::directory: return L::Directory::spec;
        case Segment::disconnect: return L::Disconnect::spec;
        case Segment::retirement: return L::Retirement::spec;
        case Segment::modelLink: return L::ModelLink::spec;
        case Segment::tone: return L::Tone::spec;
        case Segment::compare: return L::Compare::spec;
        case Segment::telemetry: return L::PsuTelemetry::spec;
    }
    return L::Directory::spec;
}

std::string mappingNameOf (Segment segment, std::uint64_t group)
{
    const auto& spec = specOf (segment);
    const auto suffix = segment == Segment::telemetry ? zarvek::console::groupNameSuffix (group) : std::string();
    return zarvek::console::mappingName (spec.baseName + suffix, spec);
}

class DamagedSegment : public zarvek::test::ConsoleAgents, public testing::WithParamInterface<SegmentDamage>
{
protected:
    struct States
    {
        json bus, pre;
    };

    States states() { return { bus.send ("state"), pre.send ("state") }; }

    static bool works (const States& s) { return consoleWorks (s.bus, s.pre); }

    /** A PRE that leaves while the directory lock is busy leaves its id in the retirement
        list, and the next holder of the lock clears its entry (its process still runs, so
        nothing else would). */
    void expectRetirementClearsAnEntry()
    {
        auto& gone = start();
        open (gone, "pre", "Gone");
        const auto listsGone = [] (const json& s)
        {
            const auto names = preNames (s);
            return std::find (names.begin(), names.end(), "Gone") != names.end();
        };
        ASSERT_TRUE (listsGone (waitForState (bus, listsGone))) << "the new PRE was never listed";

        auto& holder = start();
        open (holder, "pre", "Holder");
        ASSERT_TRUE (sendUntil (holder, "lock hold", [] (const json& r) { return r["acquired"].get<bool>(); })["acquired"].get<bool>());
        gone.send ("close");
        holder.send ("lock release");
        EXPECT_FALSE (listsGone (waitForState (bus, [&] (const json& s) { return ! listsGone (s); })));
    }

    zarvek::test::ConsoleAgentProcess& bus = start();
    zarvek::test::ConsoleAgentProcess& pre = start();
};

TEST_P (DamagedSegment, HealsAndTheConsoleWorksAgainForLivingAndNewInstances)
{
    const auto damage = GetParam().damage;

    joinConsole (bus, pre, "Keys");
    const std::string group = bus.send ("state")["group"];
    for (auto* agent : { &bus, &pre })
        ASSERT_TRUE (agent->send ("audio start")["ok"].get<bool>());
    pre.send ("level 1 0.5");
    bus.send ("tone 6 150");
    ASSERT_TRUE (works (zarvek::test::pollUntil ([this] { return states(); }, works)));

    damageObject (mappingNameOf (GetParam().segment, std::stoull (group, nullptr, 16)), specOf (GetParam().segment).size, damage);

    // Damaged bytes show at once, in what works or in what the instances see damaged (a
    // retirement list without its header stops nothing until an instance leaves). A cut
    // may not: only an access past the cut sees it, and the retirement list, say, is read
    // past its header only when it holds ids.
    const auto seen = [] (const States& s) { return ! works (s) || s.bus["damaged"].get<bool>() || s.pre["damaged"].get<bool>(); };
    if (! isCut (damage))
        ASSERT_TRUE (seen (zarvek::test::pollUntil ([this] { return states(); }, seen)));

    // The instances' housekeeping, started only now, mends it: about once a second in each.
    const auto healing = std::chrono::steady_clock::now();
    for (auto* agent : { &bus, &pre })
        ASSERT_TRUE (agent->send ("timer start")["ok"].get<bool>());
    // Mended, not only working: a cut may not have been met yet in every process.
    const auto mended = [] (const States& s) { return works (s) && ! s.bus["damaged"].get<bool>() && ! s.pre["damaged"].get<bool>(); };
    EXPECT_TRUE (mended (zarvek::test::pollUntil ([this] { return states(); }, mended)));
    std::cout << "back after " << std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - healing).count()
              << " ms\n";

    auto& newcomer = start();
    EXPECT_EQ (newcomer.send ("open-segments")["opened"], json::array ({ true, true, true, true, true, true }))
        << "a new instance finds every segment fit to use";
    open (newcomer, "pre", "Newcomer");
    EXPECT_TRUE (newcomer.send ("switch " + group)["ready"].get<bool>()) << "a new PRE joins the console";

    ASSERT_TRUE (sendUntil (bus, "ab original", [] (const json& r) { return r["ok"].get<bool>(); })["ok"].get<bool>());
    EXPECT_TRUE (waitForState (pre, [] (const json& s) { return s["audio"]["original"].get<bool>(); })["audio"]["original"].get<bool>());
    EXPECT_EQ (waitForState (bus, [] (const json& s) { return s["pres"]["acknowledged"] == 1; })["pres"]["acknowledged"], 1);

    expectRetirementClearsAnEntry();

    const std::string preId = pre.send ("state")["id"];
    const auto asked = [] (const json& reply) { return reply["asked"] == 1; };
    ASSERT_EQ (sendUntil (bus, "request-disconnect " + preId, asked)["asked"], 1);
    EXPECT_EQ (waitForState (pre, [] (const json& s) { return s["group"] == "0"; })["group"], "0") << "the disconnect request reached the PRE";
}

std::vector<SegmentDamage> damages()
{
    std::vector<SegmentDamage> cases {
        { "compare zeroed", Segment::compare, Damage::zeroed },
        { "compare random", Segment::compare, Damage::randomBytes },
        { "compare 0xFF", Segment::compare, Damage::everyByteFF },
        { "telemetry 0xFF", Segment::telemetry, Damage::everyByteFF },
        { "directory random", Segment::directory, Damage::randomBytes },
        { "directory 0xFF", Segment::directory, Damage::everyByteFF },
        { "tone zeroed", Segment::tone, Damage::zeroed },
        { "tone 0xFF", Segment::tone, Damage::everyByteFF },
    };

    // Every segment with its header overwritten (0xA5), and cut short under its users: to
    // nothing, to one byte and to half.
    const std::pair<Segment, const char*> segments[] = {
        { Segment::directory, "directory" }, { Segment::disconnect, "disconnect" }, { Segment::retirement, "retirement" },
        { Segment::modelLink, "model link" }, { Segment::tone, "tone" },           { Segment::compare, "compare" },
        { Segment::telemetry, "telemetry" },
    };
    for (const auto& [segment, name] : segments)
        for (const auto& [damage, how] : { std::pair { Damage::header, " header" }, std::pair { Damage::cutToNothing, " cut to nothing" },
                                           std::pair { Damage::cutToOneByte, " cut to one byte" }, std::pair { Damage::cutToHalf, " cut to half" } })
            cases.push_back ({ std::string (name) + how, segment, damage });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (Cases, DamagedSegment, testing::ValuesIn (damages()),
                          [] (const auto& info)
                          {
                              std::string name;
                              for (const char c : info.param.what)
                                  if (std::isalnum (static_cast<unsigned char> (c)))
                                      name += c;
                              return name;
                          });
} // namespace
