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
    One implementation per system; the reading of lines is shared. */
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

    /** Waits for a whole line (without its line end) as long as the suite lets this
        test run (suiteDeadline); throws, naming the program and what it was asked,
        when none comes by then or the program has gone. */
    std::string readLine();

    std::uint32_t id() const { return processId; }
    bool isRunning() const { return running; }

    void kill();   ///< ends it at once, as a crash would, and waits for it
    void stop();   ///< halts it where it is
    void resume(); ///< lets a halted program go on

    /** Waits for it to end by itself. */
    void waitForExit();

private:
    enum class Output
    {
        received,
        none,
        gone
    };

    /** Appends what the program wrote to pending, waiting at most until the deadline. */
    Output receive (std::chrono::steady_clock::time_point deadline);

    /** What a reply was awaited for, in messages: the last line sent, or the start. */
    std::string awaited() const;

    /** The arguments as one line, for messages. */
    static std::string joined (const std::vector<std::string>& arguments);

    std::string commandLine;
    std::string lastSent;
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
