#pragma once

#include <cstdint>

namespace zarvek::console
{
/** What the message thread knows of the audio thread when it discards memberships. */
struct AudioProgress
{
    bool blockActive = false;    ///< a block was running
    std::uint64_t usedSerial = 0; ///< serial the audio thread reported at the end of its last block
};

/** Reads the audio thread's block-active flag first, then its reported serial.

    The other order is unsafe: a block that ends between the two reads reports a
    new serial (read too early, so the old one is seen) and clears the flag (read
    late, so "idle" is seen). The membership that block used, which the next
    block still touches when it adopts a newer one, would then look unused.
    With the flag first, "idle" means the serial read afterwards is at least that
    of every block that ended before; "active" keeps everything from the serial
    on. Works with std::atomic and anything else with load(). */
template <typename Flag, typename Serial>
AudioProgress readAudioProgress (const Flag& blockActive, const Serial& usedSerial)
{
    AudioProgress progress;
    progress.blockActive = blockActive.load();
    progress.usedSerial = usedSerial.load();
    return progress;
}

/** Whether a membership that is not the published one is out of the audio
    thread's reach: while a block runs, everything below the reported serial;
    between blocks, everything but the membership of the reported serial, which
    the next block releases. */
constexpr bool isOutOfAudioReach (std::uint64_t serial, AudioProgress progress)
{
    return progress.blockActive ? serial < progress.usedSerial : serial != progress.usedSerial;
}
} // namespace zarvek::console
