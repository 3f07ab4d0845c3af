// What both systems' child processes share: their output cut into lines, and what a
// failure to answer says.
#include "support/ChildProcess.h"
#include "support/SuiteDeadline.h"

#include <stdexcept>

namespace zarvek::test
{
// Takes the next line from pending and reads more only while no whole line is there.
std::string ChildProcess::readLine()
{
    // Fixed once for the whole call, so output that trickles in without a line end does not
    // prolong the wait.
    const auto deadline = suiteDeadline();
    const auto asked = std::chrono::steady_clock::now();
    for (;;)
    {
        // One read may bring several lines or only part of one. With "a\nb" pending, this returns
        // "a" and keeps "b" for a later call to complete.
        if (const auto end = pending.find ('\n'); end != std::string::npos)
        {
            auto line = pending.substr (0, end);
            pending.erase (0, end + 1);
            // A Windows program ends its lines with CR LF.
            if (! line.empty() && line.back() == '\r')
                line.pop_back();
            return line;
        }

        switch (receive (deadline))
        {
            case Output::received:
                break;
            case Output::none:
            {
                const auto waited = std::chrono::duration_cast<std::chrono::seconds> (std::chrono::steady_clock::now() - asked);
                throw std::runtime_error ("\"" + commandLine + "\" gave no answer to " + awaited() + " in "
                                          + std::to_string (waited.count()) + " s, as long as the suite lets the test run");
            }
            // Reached only when pending holds no whole line, so lines the program wrote before it
            // ended are still handed out first.
            case Output::gone:
                throw std::runtime_error ("\"" + commandLine + "\" ended before it answered " + awaited());
        }
    }
}

std::string ChildProcess::joined (const std::vector<std::string>& arguments)
{
    std::string line;
    // The space goes in front of each argument once the line has text, so there is none at either
    // end.
    for (const auto& argument : arguments)
        line += (line.empty() ? "" : " ") + argument;
    return line;
}

std::string ChildProcess::awaited() const
{
    return lastSent.empty() ? "its start (its first line)" : "\"" + lastSent + "\"";
}
} // namespace zarvek::test
