#pragma once

namespace zarvek::host
{
/** The most this process has held in memory so far: the cost of one prepared
    instance with the host around it. One implementation per system. */
long peakResidentKilobytes();
} // namespace zarvek::host
