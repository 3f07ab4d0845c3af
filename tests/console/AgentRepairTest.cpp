// A console segment damaged, cut short, made longer, its name removed or taken by something
// else (a pipe, a link, a folder, another user's object) under a BUS and a PRE in their own
// processes, or held at another size before they start: nothing waits on what took a name,
// the console comes back once the damage has gone, living and new instances meet in it
// again, and what each segment carries works.

#include "console/SegmentLayouts.h"
#include "console/SharedSegment.h"
#include "platform/SessionObjects.h"
#include "support/ConsoleAgents.h"
#include "support/ConsoleSegments.h"
#include "support/ObjectDamage.h"
#include "support/SquattedName.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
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
    cutToHalf,
    grownByOneByte,
    grownToTwice,
    nameRemoved,
    nameTaken,            ///< removed, then held by a squatter until the instances have met it
    heldOversizedThenLeft ///< before any instance starts, by a process taking part as a user does
};

struct SegmentDamage
{
    std::string what;
    const L::SegmentSpec* spec;
    Damage damage;
    zarvek::test::Squatter squatter = zarvek::test::Squatter::pipe; ///< what takes the name
};

void PrintTo (const SegmentDamage& c, std::ostream* os) { *os << c.what; }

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
    const auto resizeTo = [&] (std::size_t length) { EXPECT_EQ (::ftruncate (fd, static_cast<off_t> (length)), 0); };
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
        case Damage::cutToNothing: resizeTo (0); break;
        case Damage::cutToOneByte: resizeTo (1); break;
        case Damage::cutToHalf: resizeTo (size / 2); break;
        case Damage::grownByOneByte: resizeTo (size + 1); break;
        case Damage::grownToTwice: resizeTo (2 * size); break;
        case Damage::nameRemoved:
        case Damage::nameTaken: EXPECT_TRUE (zarvek::test::removeObjectName (mappingName)); break;
        case Damage::heldOversizedThenLeft: break;
    }
    ::close (fd);
}

class DamagedSegment : public zarvek::test::ConsoleAgents, public testing::WithParamInterface<SegmentDamage>
{
protected:
    /** The console's group, chosen by the test so that an object of its telemetry can be
        held before the BUS leads it. */
    static constexpr std::uint64_t consoleGroup = 0x7e1e;

    struct States
    {
        json bus, keys, newcomer;
    };

    States states()
    {
        return { bus.send ("state"), keys.send ("state"), newcomer.send ("state") };
    }

    static bool damaged (const States& s)
    {
        return s.bus["damaged"].get<bool>() || s.keys["damaged"].get<bool>() || s.newcomer["damaged"].get<bool>();
    }

    /** A PRE with its audio running at a level in the console, as in a playing host. */
    void playInTheConsole (zarvek::test::ConsoleAgentProcess& agent, const std::string& name)
    {
        open (agent, "pre", name);
        agent.send ("switch " + group);
        ASSERT_TRUE (agent.send ("audio start")["ok"].get<bool>());
        agent.send ("level 1 0.5");
    }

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

    const std::string group = [] { std::ostringstream text; text << std::hex << consoleGroup; return text.str(); }();
    zarvek::test::ConsoleAgentProcess& bus = start();
    zarvek::test::ConsoleAgentProcess& keys = start();
    zarvek::test::ConsoleAgentProcess& newcomer = start();
};

TEST_P (DamagedSegment, HealsAndTheConsoleWorksAgainForLivingAndNewInstances)
{
    const auto damage = GetParam().damage;
    const auto& spec = *GetParam().spec;
    const auto name = zarvek::test::mappingNameOf (spec, consoleGroup);

    std::optional<zarvek::test::ForeignUser> holder;
    std::optional<zarvek::test::SquattedName> squatter;
    if (damage == Damage::heldOversizedThenLeft)
    {
        holder.emplace (name, 2 * spec.size);
        ASSERT_TRUE (holder->isHolding());
    }

    open (bus, "bus", "Mix");
    ASSERT_EQ (bus.send ("restore " + group + " 0")["group"], group);
    ASSERT_TRUE (bus.send ("audio start")["ok"].get<bool>());
    bus.send ("tone 6 150");
    playInTheConsole (keys, "Keys");

    if (holder)
    {
        // Every instance runs before the holder leaves: no new process comes to clear up
        // what it left.
        playInTheConsole (newcomer, "Newcomer");
        holder.reset();
    }
    else
    {
        using BusAndKeys = std::pair<json, json>;
        const auto both = [this] { return BusAndKeys { bus.send ("state"), keys.send ("state") }; };
        const auto works = [] (const BusAndKeys& s) { return consoleWorks (s.first, { s.second }); };
        ASSERT_TRUE (works (zarvek::test::pollUntil (both, works)));

        damageObject (name, spec.size, damage);
        if (damage == Damage::nameTaken)
        {
            squatter.emplace (name, GetParam().squatter);
            ASSERT_TRUE (squatter->isHeld());
        }

        // The damage shows, in what works or in what the instances' check finds (a retirement
        // list without its header stops nothing until an instance leaves).
        const auto seen = [&] (const BusAndKeys& s) { return ! works (s) || s.first["damaged"].get<bool>() || s.second["damaged"].get<bool>(); };
        ASSERT_TRUE (seen (zarvek::test::pollUntil (both, seen)));

        // A new PRE starts at once, before any housekeeping has run: it meets whatever the
        // name leads to now.
        playInTheConsole (newcomer, "Newcomer");
    }

    // The instances' housekeeping, started once the damage has gone (a squatter leaves while
    // it runs), mends the rest: about once a second in each.
    const auto startHousekeeping = [&]
    {
        for (auto* agent : { &bus, &keys, &newcomer })
            ASSERT_TRUE (agent->send ("timer start")["ok"].get<bool>());
    };
    if (squatter)
    {
        // Housekeeping meets what holds the name, and every instance goes on answering: the
        // plain open of a pipe would wait for a writer for good.
        for (auto* agent : { &bus, &keys, &newcomer })
            EXPECT_TRUE (agent->send ("maintain").value ("ok", false));
        startHousekeeping();
    }
    const auto healing = std::chrono::steady_clock::now();
    if (squatter)
        squatter.reset();
    else
        startHousekeeping();
    // Mended, not only working: the check finds nothing wrong in any of them either.
    const auto mended = [] (const States& s) { return consoleWorks (s.bus, { s.keys, s.newcomer }) && ! damaged (s); };
    EXPECT_TRUE (mended (zarvek::test::pollUntil ([this] { return states(); }, mended)));
    std::cout << "one console again after "
              << std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - healing).count() << " ms\n";

    auto& later = start();
    EXPECT_EQ (later.send ("open-segments")["opened"], json::array ({ true, true, true, true, true, true }))
        << "a new instance finds every segment fit to use";

    ASSERT_TRUE (sendUntil (bus, "ab original", [] (const json& r) { return r["ok"].get<bool>(); })["ok"].get<bool>());
    for (auto* pre : { &keys, &newcomer })
        EXPECT_TRUE (waitForState (*pre, [] (const json& s) { return s["audio"]["original"].get<bool>(); })["audio"]["original"].get<bool>());
    EXPECT_EQ (waitForState (bus, [] (const json& s) { return s["pres"]["acknowledged"] == 2; })["pres"]["acknowledged"], 2);

    expectRetirementClearsAnEntry();

    const std::string keysId = keys.send ("state")["id"];
    const auto asked = [] (const json& reply) { return reply["asked"] == 1; };
    ASSERT_EQ (sendUntil (bus, "request-disconnect " + keysId, asked)["asked"], 1);
    EXPECT_EQ (waitForState (keys, [] (const json& s) { return s["group"] == "0"; })["group"], "0") << "the disconnect request reached the PRE";
}

std::vector<SegmentDamage> damages()
{
    std::vector<SegmentDamage> cases {
        { "compare zeroed", &L::Compare::spec, Damage::zeroed },
        { "compare random", &L::Compare::spec, Damage::randomBytes },
        { "compare 0xFF", &L::Compare::spec, Damage::everyByteFF },
        { "telemetry 0xFF", &L::PsuTelemetry::spec, Damage::everyByteFF },
        { "directory random", &L::Directory::spec, Damage::randomBytes },
        { "directory 0xFF", &L::Directory::spec, Damage::everyByteFF },
        { "tone zeroed", &L::Tone::spec, Damage::zeroed },
        { "tone 0xFF", &L::Tone::spec, Damage::everyByteFF },
    };

    // Every segment with its header overwritten (0xA5); cut short under its users: to
    // nothing, to one byte and to half; made longer under them: by one byte and to twice
    // its size; its name removed under them; and held at twice its size by a process taking
    // part as a user does, before any instance starts, which then leaves.
    const std::pair<const L::SegmentSpec*, const char*> segments[] = {
        { &L::Directory::spec, "directory" }, { &L::Disconnect::spec, "disconnect" }, { &L::Retirement::spec, "retirement" },
        { &L::ModelLink::spec, "model link" }, { &L::Tone::spec, "tone" },           { &L::Compare::spec, "compare" },
        { &L::PsuTelemetry::spec, "telemetry" },
    };
    for (const auto& [segment, name] : segments)
        for (const auto& [damage, how] : { std::pair { Damage::header, " header" }, std::pair { Damage::cutToNothing, " cut to nothing" },
                                           std::pair { Damage::cutToOneByte, " cut to one byte" }, std::pair { Damage::cutToHalf, " cut to half" },
                                           std::pair { Damage::grownByOneByte, " grown by one byte" },
                                           std::pair { Damage::grownToTwice, " grown to twice" }, std::pair { Damage::nameRemoved, " name removed" },
                                           std::pair { Damage::heldOversizedThenLeft, " held oversized then left" } })
            cases.push_back ({ std::string (name) + how, segment, damage });

    // Every segment's name taken, under its users, by each thing a local user can put there.
    for (const auto& [segment, name] : segments)
        for (const auto squatter : zarvek::test::squattersOfThisSystem())
            cases.push_back ({ std::string (name) + " name taken by " + nameOf (squatter), segment, Damage::nameTaken, squatter });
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
