#pragma once

#include "console/DirectoryLock.h"
#include "console/DirectoryQueries.h"

#include <cstdint>

namespace zarvek::console
{
/** The directory lock, and under it an instance's own slot: how every change to
    an instance's own entries starts. Holds the lock for its lifetime. */
class OwnSlot
{
public:
    enum class Kind
    {
        directory, ///< the slot of the instance's directory entry
        linked     ///< only when the model-link entry of that slot is the instance's as well
    };

    OwnSlot (Kind kind, std::uint8_t* directory, std::uint8_t* retirement, std::uint8_t* modelLink, std::uint64_t id, int lockTimeoutMs)
        : lock (directory, retirement, lockTimeoutMs)
    {
        if (lock.acquired())
            index = kind == Kind::linked ? findOwnLinkedSlot (directory, modelLink, id) : findOwnSlot (directory, id);
    }

    /** The lock was had and the slot found. */
    bool found() const noexcept { return index >= 0; }

    /** The slot's index; -1 unless found. */
    int index = -1;

private:
    DirectoryLock lock;
};
} // namespace zarvek::console
