#pragma once

#include "CharacterPush.h"

namespace zarvek::pre
{
/** What a character's voice plays a pass at. */
struct VoiceSettings
{
    int quality = 1; ///< 0 ECO (no model), 1 NORMAL, 2 HIGH
    bool offline = false;
    CharacterPush push;
    PieceRamp texture; ///< percent

    /** The same settings for the part of a pass of `length` samples from sample `start` on. */
    VoiceSettings from (int start, int length) const noexcept
    {
        return { quality, offline, { push.headroomUsed.from (start, length), push.inputHeat.from (start, length) }, texture.from (start, length) };
    }
};
} // namespace zarvek::pre
