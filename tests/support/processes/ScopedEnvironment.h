#pragma once

#include "support/processes/Environment.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace zarvek::test
{
/** Sets (or, with a null value, unsets) an environment variable for one scope
    and puts the previous value back after. */
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* nameToSet, const char* value) : name (nameToSet)
    {
        if (const char* old = std::getenv (name))
            previous = old;
        setEnvironment (name, value);
    }

    ~ScopedEnvironment() { setEnvironment (name, previous ? previous->c_str() : nullptr); }

    ScopedEnvironment (const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

private:
    const char* name;
    std::optional<std::string> previous;
};
} // namespace zarvek::test
