#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zarvek::console
{
/** Reclaims the slots of one slotted range (tone, compare or PSU telemetry) whose
    owner's process has ended: owner to all ones by compare-and-swap, then the
    slot's state word to 0, then the owner to 0. Other fields are left for the
    next claimant to rewrite.

    An owner word of all ones is another process claiming or clearing the slot
    for a few microseconds. A process that died at that moment leaves it so for
    ever, and no owner can be tested for it; such a slot is reclaimed once this
    reaper has seen it in that state on successive passes for at least a second.
    Keep one reaper per range alive across passes so that it can tell. */
class SlotReaper
{
public:
    enum class StateWidth { bits32, bits64 };

    /** How long a slot may stay mid-claim before it counts as abandoned. */
    static constexpr std::uint32_t abandonedClaimMs = 1000;

    SlotReaper (int slotCount, std::size_t slotSize, std::size_t stateWordOffset, StateWidth stateWidth);

    /** One pass over the range starting at firstSlot. Makes system calls. */
    void reapDeadSlots (std::uint8_t* firstSlot);

    /** The last steps of reaping a slot this reaper has marked (owner all ones): the
        state word to 0, then the owner to 0, each only while the slot still carries the
        mark. A reaper that stalls before them for longer than others wait on a slot left
        mid-claim finds the slot freed and perhaps claimed anew, and leaves it alone. */
    void finishClearing (std::uint8_t* slot) noexcept;

private:
    void clearStateWord (std::uint8_t* slot) noexcept;

    int slotCount;
    std::size_t slotSize;
    std::size_t stateWord;
    StateWidth width;
    std::vector<bool> seenClaiming;
    std::vector<std::uint32_t> claimingSince;
};
} // namespace zarvek::console
