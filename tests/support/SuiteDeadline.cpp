#include "support/SuiteDeadline.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace zarvek::test
{
namespace
{
    // Counted from here on: static objects are made as the program starts.
    const auto programStart = std::chrono::steady_clock::now();

    // What scripts/test gives a test, for a program run outside it.
    constexpr std::chrono::seconds usualTimeout { 600 };
    // Enough to print the failure and kill the children on a loaded machine.
    constexpr std::chrono::seconds reportMargin { 15 };

    std::chrono::seconds suiteTimeout()
    {
        const char* given = std::getenv ("ZARVEK_TEST_TIMEOUT");
        if (given == nullptr)
            return usualTimeout;
        char* end = nullptr;
        const long seconds = std::strtol (given, &end, 10);
        if (end == given || *end != '\0' || seconds <= 0)
            throw std::runtime_error ("ZARVEK_TEST_TIMEOUT is no number of seconds: \"" + std::string (given) + "\"");
        return std::chrono::seconds (seconds);
    }
} // namespace

std::chrono::steady_clock::time_point suiteDeadline()
{
    return programStart + suiteTimeout() - reportMargin;
}
} // namespace zarvek::test
