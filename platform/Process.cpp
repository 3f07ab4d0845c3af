#include "platform/Process.h"

#include <unistd.h>

namespace zarvek::platform
{
std::uint32_t currentProcessId() noexcept
{
    return static_cast<std::uint32_t> (::getpid());
}
} // namespace zarvek::platform
