#pragma once

#include "PeriodicThread.h"
#include "console/Connection.h"
#include "console/ConsoleSession.h"
#include "console/DirectoryLock.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zarvek::agent
{
/** One console-link instance driven by text commands, so that tests can run
    PREs and BUSes in separate processes. Each command gives one JSON reply.

    The command thread and the timer thread stand in for the plug-in's message
    thread (they never run at the same time); the audio thread runs blocks as
    a host would. Blocks and timer ticks run the plug-ins' own console session;
    the agent only stands in for the audio (a PRE's level) and the parameters. */
class Agent : private console::PreConsoleOwner
{
public:
    Agent() = default;
    ~Agent();

    /** Runs one command line; the reply always has "ok" (and "error" when false). */
    nlohmann::json handle (const std::string& line);

    bool wantsToQuit() const { return quitRequested; }

private:
    using Words = std::vector<std::string>;
    using json = nlohmann::json;

    json open (const Words& words);
    json close();
    json openSegments();
    json switchConsole (const Words& words);
    json requestConnections (const Words& words, bool connect);
    json lock (const Words& words);
    json audio (const Words& words);
    json timer (const Words& words);
    json runBlocks (const Words& words);
    json modelCommand (const Words& words);
    json busCommand (const Words& words);
    json state();

    bool joinConsole (std::uint64_t group) override;
    void joinedOnRequest() override;
    int currentModel() override;
    void takeLinkedModel (int index) override;
    void nonParameterStateChanged() override;

    void runAudioBlock();
    void runTimerTick();

    console::Connection& connection();

    std::mutex messageThread;
    std::unique_ptr<console::Connection> link;
    std::unique_ptr<console::ConsoleSession> session;
    std::unique_ptr<console::DirectoryLock> heldLock;
    std::vector<console::SharedSegment> heldSegments;

    PeriodicThread audioThread, timerThread;

    // Written by the command thread, read by the audio thread.
    std::atomic<bool> publishMixLinked { true };
    std::atomic<float> publishedLevel { 0.5f };

    // Written by the audio thread, reported by "state".
    std::atomic<long long> blocksRun { 0 };
    std::atomic<int> lastBusCount { 0 };
    std::atomic<bool> lastOriginal { false };
    std::atomic<bool> lastActive { false };
    std::atomic<float> lastPreDrive { 0.0f };
    std::atomic<float> lastAlive { 1.0f };
    std::atomic<float> lastLoadSum { 0.0f };
    std::atomic<int> lastLoadCount { 0 };

    // Message thread: what the session asked of its plug-in.
    int joinsOnRequest = 0;
    int hostNotifications = 0;

    bool quitRequested = false;
};
} // namespace zarvek::agent
