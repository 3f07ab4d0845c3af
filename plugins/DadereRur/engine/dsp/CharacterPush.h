#pragma once

namespace zarvek::pre
{
/** How hard the user pushes the character in a pass, as the stages read it.
    (The character drive of CharacterTables.h is the kernels' own constant.) */
struct CharacterPush
{
    /** From "headroom": 0 with the most headroom (24 dB), 1 with none. */
    float headroomUsed = 0.0f;
    /** From "input": 0 up to +12 dB, rising smoothly to 0.2 at +24 dB. */
    float inputHeat = 0.0f;
};
} // namespace zarvek::pre
