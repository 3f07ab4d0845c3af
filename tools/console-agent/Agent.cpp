/*
 * Turns one line of text into a call on a console link and its session, and answers with JSON;
 * exceptions become failed replies. The open command creates link and session, and commands that
 * need them go through connection(), which throws until then. Timer ticks and the commands that
 * touch console state take messageThread, while audio blocks run without it, on audioThread or on
 * the caller's thread. That is why close() joins both threads before it destroys what they use.
 */
#include "Agent.h"

#include "console/InstanceIds.h"

#include <sstream>
#include <stdexcept>

namespace zarvek::agent
{
namespace
{
    using json = nlohmann::json;
    using console::Role;

    // The pause between timer ticks, giving at most about 30 ticks a second.
    constexpr int timerPeriodMs = 33;
    constexpr int defaultBlockPeriodMs = 10;

    // Ids travel as hexadecimal text, since many JSON readers hold numbers as doubles, which are
    // exact only up to 2^53. 255 becomes "ff".
    std::string hex (std::uint64_t value)
    {
        std::ostringstream text;
        text << std::hex << value;
        return text.str();
    }

    // Reads what hex() writes. Text without a leading hexadecimal number, or one too large for 64
    // bits, throws, and handle() turns that into a failed reply.
    std::uint64_t parseHex (const std::string& text) { return std::stoull (text, nullptr, 16); }

    // Puts a name back together from the split words, so a run of spaces inside it shrinks to one.
    // With no words from first on, the result is empty.
    std::string joinFrom (const std::vector<std::string>& words, std::size_t first)
    {
        std::string joined;
        for (auto i = first; i < words.size(); ++i)
            joined += (joined.empty() ? "" : " ") + words[i];
        return joined;
    }

    json failure (const std::string& message) { return { { "ok", false }, { "error", message } }; }
    json success() { return { { "ok", true } }; }

    // The count leaves out the command itself: "level 1" has two words where three are needed, so
    // it throws. Returning the same words lets the check sit inside a call.
    const std::vector<std::string>& requireArguments (const std::vector<std::string>& words, std::size_t count)
    {
        if (words.size() < count + 1)
            throw std::invalid_argument ("missing arguments for " + words.front());
        return words;
    }
} // namespace

// Both threads call into this object, so they must be joined before its members go.
Agent::~Agent()
{
    close();
}

// Link and session are created and destroyed together, so a call to this also guards a later use
// of session.
console::Connection& Agent::connection()
{
    if (link == nullptr)
        throw std::logic_error ("no connection open");
    return *link;
}

json Agent::handle (const std::string& line)
{
    std::istringstream stream (line);
    Words words;
    for (std::string word; stream >> word;)
        words.push_back (word);

    // A blank line must stop here, because front() needs at least one word.
    if (words.empty())
        return failure ("empty command");

    try
    {
        const auto& command = words.front();
        // The commands from here to "level" run before the lock is taken. Some of them take
        // messageThread themselves, and it is not recursive; stopping the timer must not hold it
        // either, since a tick may be waiting for it.
        if (command == "quit") { quitRequested = true; close(); return success(); }
        if (command == "open") return open (requireArguments (words, 1));
        if (command == "close") return close();
        if (command == "open-segments") return openSegments();
        if (command == "audio") return audio (requireArguments (words, 1));
        if (command == "timer") return timer (requireArguments (words, 1));
        if (command == "blocks") return runBlocks (requireArguments (words, 1));
        if (command == "level")
        {
            requireArguments (words, 2);
            // Both values are atomics that the next audio block picks up, so no lock is needed.
            publishMixLinked = words[1] != "0";
            publishedLevel = std::stof (words[2]);
            return success();
        }

        // From here on a command and a timer tick cannot overlap.
        const std::lock_guard<std::mutex> message (messageThread);
        if (command == "state") return state();
        if (command == "switch") return switchConsole (requireArguments (words, 1));
        if (command == "name") { connection().setStripName (joinFrom (words, 1)); return success(); }
        if (command == "request-connect") return requestConnections (words, true);
        if (command == "request-disconnect") return requestConnections (words, false);
        if (command == "maintain") { connection().maintain(); return success(); }
        if (command == "lock") return lock (requireArguments (words, 1));
        if (command == "tone")
        {
            requireArguments (words, 2);
            // Called only for its check, which throws when nothing is open, before session is
            // used.
            connection();
            session->sendPreDrive (std::stof (words[1]));
            session->sendPreAliveAmount (std::stof (words[2]));
            return success();
        }
        if (command == "restore")
        {
            requireArguments (words, 2);
            connection();
            // "none" stands for a saved state without a group, which is not the same as a group
            // whose text has to be parsed.
            const auto saved = words[1] == "none" ? std::optional<std::uint64_t>() : console::parseConsoleGroupText (words[1]);
            session->restoreBusConsole (saved, words[2] != "0");
            return { { "ok", true }, { "group", hex (link->currentGroup()) } };
        }
        if (command == "ab")
        {
            requireArguments (words, 1);
            return { { "ok", connection().requestCompareState (words[1] == "original" ? 1 : 0) } };
        }
        return modelCommand (words);
    }
    catch (const std::exception& error)
    {
        return failure (error.what());
    }
}

json Agent::open (const Words& words)
{
    if (link != nullptr)
        return failure ("already open");

    // Any word other than "bus" opens a PRE.
    const auto role = words[1] == "bus" ? Role::bus : Role::pre;
    const std::lock_guard<std::mutex> message (messageThread);

    // The session holds on to the link it is given, so the link comes first here and goes last in
    // close().
    link = std::make_unique<console::Connection> (role);
    session = std::make_unique<console::ConsoleSession> (*link, static_cast<console::PreConsoleOwner*> (this));
    if (role == Role::bus)
        session->leadNewConsole();
    if (const auto name = joinFrom (words, 2); ! name.empty())
        link->setStripName (name);

    return { { "ok", true }, { "id", hex (link->getInstanceId()) }, { "group", hex (link->currentGroup()) } };
}

json Agent::close()
{
    // Joined before the lock is taken: a tick in progress may be waiting for messageThread, and
    // joining it while holding that mutex would never end.
    audioThread.stop();
    timerThread.stop();

    const std::lock_guard<std::mutex> message (messageThread);
    // Released in reverse order of dependence: the lock was made from the link's views, and the
    // session from the link itself. With nothing open, all of this does nothing.
    heldLock.reset();
    heldSegments.clear();
    session.reset();
    link.reset();
    return success();
}

// Works without an open link. The segments stay held until the next call or close(), and both
// reply arrays follow the order in which they are opened here.
json Agent::openSegments()
{
    using namespace console;
    namespace L = layout;

    const std::lock_guard<std::mutex> message (messageThread);
    heldSegments.clear();
    heldSegments.push_back (openDirectorySegment (baseNameOf<L::Directory>(), initMutexNameOf<L::Directory>()));
    heldSegments.push_back (openDisconnectSegment (baseNameOf<L::Disconnect>(), initMutexNameOf<L::Disconnect>()));
    heldSegments.push_back (openRetirementSegment (baseNameOf<L::Retirement>(), initMutexNameOf<L::Retirement>()));
    heldSegments.push_back (openModelLinkSegment (baseNameOf<L::ModelLink>(), initMutexNameOf<L::ModelLink>()));
    heldSegments.push_back (openToneSegmentView (baseNameOf<L::Tone>(), initMutexNameOf<L::Tone>()));
    heldSegments.push_back (openCompareSegment (baseNameOf<L::Compare>(), initMutexNameOf<L::Compare>()));

    json opened = json::array(), initialised = json::array();
    for (const auto& segment : heldSegments)
    {
        opened.push_back (segment.view != nullptr);
        initialised.push_back (segment.initialisedHere);
    }
    return { { "ok", true }, { "opened", opened }, { "initialised", initialised } };
}

json Agent::switchConsole (const Words& words)
{
    // The reply names the group asked for, even when ready is false, so a test learns the id made
    // for "new".
    const auto group = words[1] == "new" ? console::makeConsoleGroupId() : parseHex (words[1]);
    const bool ready = connection().switchConsole (group);
    return { { "ok", true }, { "ready", ready }, { "group", hex (group) } };
}

json Agent::requestConnections (const Words& words, bool connect)
{
    // All ids are parsed before anything is asked, so one bad id fails the command without a
    // partial request.
    std::vector<std::uint64_t> ids;
    for (std::size_t i = 1; i < words.size(); ++i)
        ids.push_back (parseHex (words[i]));

    auto& c = connection();
    const int asked = connect ? c.requestConnections (c.currentGroup(), ids) : c.requestDisconnections (c.currentGroup(), ids);
    return { { "ok", true }, { "asked", asked } };
}

json Agent::lock (const Words& words)
{
    auto& c = connection();
    const auto& action = words[1];

    if (action == "release")
    {
        heldLock.reset();
        return success();
    }

    auto attempt = std::make_unique<console::DirectoryLock> (c.directoryView(), c.retirementView(), console::Connection::directoryLockTimeoutMs);
    const bool acquired = attempt->acquired();
    // Only "hold" keeps the lock beyond this command. With any other action the attempt is
    // destroyed on return, so it merely tells whether the lock could be had.
    if (action == "hold" && acquired)
        heldLock = std::move (attempt);
    return { { "ok", true }, { "acquired", acquired } };
}

json Agent::audio (const Words& words)
{
    if (words[1] == "stop")
    {
        audioThread.stop();
        return success();
    }

    // The callback uses link and session unchecked, so their presence is made certain before the
    // thread starts.
    connection();
    const int period = words.size() > 2 ? std::stoi (words[2]) : defaultBlockPeriodMs;
    audioThread.start (std::chrono::milliseconds (period), [this] { runAudioBlock(); });
    return success();
}

json Agent::timer (const Words& words)
{
    if (words[1] == "stop")
    {
        timerThread.stop();
        return success();
    }

    connection();
    timerThread.start (std::chrono::milliseconds (timerPeriodMs), [this] { runTimerTick(); });
    return success();
}

json Agent::runBlocks (const Words& words)
{
    // Blocks must come from one thread at a time; this runs them on the command thread, one after
    // another without pauses.
    if (audioThread.isRunning())
        return failure ("the audio thread is running");

    connection();
    const int count = std::stoi (words[1]);
    for (int i = 0; i < count; ++i)
        runAudioBlock();
    return success();
}

void Agent::runAudioBlock()
{
    // The block's membership is used only between beginBlock and endBlock, so the telemetry work
    // belongs in between.
    const auto block = session->beginBlock (false);
    auto& telemetry = block.membership->telemetry;
    if (block.publishTelemetry)
        telemetry.publishLevel (publishMixLinked, publishedLevel);

    const auto load = telemetry.readConsoleLoad (link->isBus());
    // No crossfade here: the agent's sound switches at once.
    session->endBlock (true);

    lastBusCount = block.compare.busCount;
    lastOriginal = block.originalRequested;
    lastActive = block.active;
    lastPreDrive = block.tone.preDriveDb;
    lastAlive = block.tone.aliveFactor;
    lastLoadSum = load.sum;
    lastLoadCount = load.count;
    // Counted last, so a reader that sees the new count finds figures from this block or a later
    // one.
    ++blocksRun;
}

void Agent::runTimerTick()
{
    const std::lock_guard<std::mutex> message (messageThread);
    session->timerTick();
}

// Takes no lock: this is a call back from the session, whose caller may already hold
// messageThread.
bool Agent::joinConsole (std::uint64_t group)
{
    return link->switchConsole (group);
}

void Agent::joinedOnRequest()
{
    ++joinsOnRequest;
}

int Agent::currentModel()
{
    return link->modelIndex.load();
}

void Agent::takeLinkedModel (int)
{
    // The link has stored the model as this instance's own already.
}

void Agent::nonParameterStateChanged()
{
    ++hostNotifications;
}

// Reached for every word that handle() does not know, with messageThread held. The connection is
// fetched first, so without one even an unknown command answers that none is open.
json Agent::modelCommand (const Words& words)
{
    auto& c = connection();
    const auto& command = words.front();

    if (command == "model")
    {
        requireArguments (words, 1);
        c.setModelIndex (std::stoi (words[1]));
        return success();
    }
    if (command == "share")
    {
        c.shareModelChoice();
        return success();
    }
    if (command == "poll")
    {
        const auto update = c.pollModelLink();
        return { { "ok", true }, { "requestedModel", update.requestedModel }, { "holdChanged", update.holdChanged } };
    }
    if (command == "protect")
    {
        requireArguments (words, 1);
        c.setModelProtection (words[1] != "0");
        return success();
    }
    if (command == "model-link")
    {
        requireArguments (words, 1);
        bool applied = false;
        c.setModelLinkEnabled (words[1] != "0", applied);
        return { { "ok", true }, { "applied", applied } };
    }
    if (command == "protect-request")
    {
        requireArguments (words, 2);
        return { { "ok", c.requestModelProtection (c.currentGroup(), parseHex (words[1]), words[2] != "0") } };
    }
    return failure ("unknown command " + command);
}
} // namespace zarvek::agent
