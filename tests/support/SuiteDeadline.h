#pragma once

#include <chrono>

namespace zarvek::test
{
/** When a wait of this test program for another program gives up: as late as the suite
    lets the test run. scripts/test hands ctest its timeout for one test and exports it as
    ZARVEK_TEST_TIMEOUT (seconds); ctest counts it from the program's start. A margin
    before it is left to report the failure and end the children, so that a program that
    never answers fails the test with a message instead of a kill without one. */
std::chrono::steady_clock::time_point suiteDeadline();
} // namespace zarvek::test
