#pragma once

#include <stdexcept>

namespace zarvek::host
{
/** A failure the user caused or can mend: printed as one line, never a crash. */
struct HostError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};
} // namespace zarvek::host
