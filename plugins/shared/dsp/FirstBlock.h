#pragma once

#include <utility>

namespace zarvek
{
/** Whether a chain has heard a block since its last prepare or reset. A host may
    send its first values (where its automation starts) only after the preparation,
    before the first process call or inside it (as the call's parameter changes): a
    chain that starts its first block again from the parameters as they then stand
    takes those values at once, where its smoothing would glide to them from the
    values it was prepared with. */
class FirstBlock
{
public:
    /** After a prepare or reset: the next block is the first. */
    void expect() noexcept { pending = true; }

    /** True once, for the first block since expect(). */
    bool begin() noexcept { return std::exchange (pending, false); }

private:
    bool pending = true;
};
} // namespace zarvek
