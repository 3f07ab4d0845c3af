#pragma once

#include <cstdlib>

namespace zarvek::test
{
/** Sets, or with a null value removes, an environment variable of this process
    (and of the processes it starts). */
inline void setEnvironment (const char* name, const char* value)
{
#if defined(_WIN32) // Windows' C runtime has no setenv; there an empty value removes a variable
    ::_putenv_s (name, value != nullptr ? value : "");
#else
    value != nullptr ? ::setenv (name, value, 1) : ::unsetenv (name);
#endif
}
} // namespace zarvek::test
