#pragma once

namespace zarvek::host
{
/** The rates the plug-ins accept (8 to 768 kHz) and the longest block a host may hand them. */
constexpr int lowestRate = 8000;
constexpr int highestRate = 768000;
constexpr int largestBlock = 1 << 16;
} // namespace zarvek::host
