#pragma once

#include "ui/UiClock.h"

namespace zarvek::test
{
/** A clock the test moves by hand. */
struct FakeClock
{
    double now = 1000.0;

    zarvek::UiClock source()
    {
        return [this] { return now; };
    }
};
} // namespace zarvek::test
