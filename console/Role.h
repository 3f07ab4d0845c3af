#pragma once

namespace zarvek::console
{
/** What an instance is in the console link: every directory entry, compare slot
    and membership is a PRE's or a BUS's. */
enum class Role { pre, bus };
} // namespace zarvek::console
