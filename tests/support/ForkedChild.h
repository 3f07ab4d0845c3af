#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

namespace zarvek::test
{
/** A child forked from this process that hands one value back through a pipe, then exits,
    or, when it stays, waits to be ended (killed). Its process id and the value (a default
    one when none came). POSIX systems only. */
template <typename Value, typename Answer>
std::pair<pid_t, Value> forkAnswering (Answer&& answer, bool staysAlive = false)
{
    int ends[2] {};
    if (::pipe (ends) != 0)
        return { -1, Value {} };

    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close (ends[0]);
        const Value value = answer();
        const bool told = ::write (ends[1], &value, sizeof (value)) == static_cast<ssize_t> (sizeof (value));
        if (staysAlive && told)
            for (;;)
                ::pause();
        ::_exit (told ? 0 : 1);
    }

    ::close (ends[1]);
    Value value {};
    if (::read (ends[0], &value, sizeof (value)) != static_cast<ssize_t> (sizeof (value)))
        value = Value {};
    ::close (ends[0]);
    return { child, value };
}

/** What a child forked now answers, once it has ended. */
template <typename Value, typename Answer>
Value askForkedChild (Answer&& answer)
{
    const auto [child, value] = forkAnswering<Value> (std::forward<Answer> (answer));
    ::waitpid (child, nullptr, 0);
    return value;
}
} // namespace zarvek::test
