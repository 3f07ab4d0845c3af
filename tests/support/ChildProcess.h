#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace zarvek::test
{
/** A program started by a test, spoken to one line at a time through its standard
    input and output. It inherits the environment (so the test's IPC namespace) and
    is always ended and waited for: killed at the latest when this object goes.
    One implementation per system. */
class ChildProcess
{
public:
    /** The program and its arguments; throws when it cannot be started. */
    explicit ChildProcess (const std::vector<std::string>& arguments);
    ~ChildProcess();

    ChildProcess (const ChildProcess&) = delete;
    ChildProcess& operator= (const ChildProcess&) = delete;

    /** Throws when the program cannot be written to. */
    void writeLine (const std::string& line);

    /** Waits at most the timeout for a whole line; throws when none comes or the program has gone. */
    std::string readLine (std::chrono::milliseconds timeout);

    std::uint32_t id() const { return processId; }
    bool isRunning() const { return running; }

    void kill();   ///< ends it at once, as a crash would, and waits for it
    void stop();   ///< halts it where it is
    void resume(); ///< lets a halted program go on

    /** Waits for it to end by itself. */
    void waitForExit();

private:
    std::uint32_t processId = 0;
    bool running = false;
    std::string pending;
#if defined(_WIN32) // process, thread and pipe handles there, descriptors elsewhere
    void* process = nullptr;
    void* thread = nullptr;
    void* toChild = nullptr;
    void* fromChild = nullptr;
#else
    int toChild = -1;
    int fromChild = -1;
#endif
};
} // namespace zarvek::test
