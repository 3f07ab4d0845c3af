#pragma once

#include <algorithm>

namespace zarvek
{
/** A control's course over one piece of a chain (the BUS's pieces, the PRE's
    passes): from the value it ended the last piece on to the value this piece
    ends on, in equal steps per sample.
    The piece's last sample has the value the piece is given, so at every piece
    boundary the control stands where a value held for the whole piece would,
    and between boundaries it never steps. */
struct PieceRamp
{
    float start = 0.0f; ///< where the last piece ended
    float end = 0.0f;   ///< where this piece ends

    static PieceRamp steady (float value) noexcept { return { value, value }; }

    bool isSteady() const noexcept { return start == end; }

    /** The value at sample i of a piece of n samples; the last one is end. */
    float at (int i, int n) const noexcept
    {
        if (isSteady() || i + 1 >= n)
            return end;
        return start + (end - start) * static_cast<float> (i + 1) / static_cast<float> (n);
    }

    /** The course over the piece's samples from i on (of a piece of n): the same
        values sample for sample, for a stage that joins the piece part way. */
    PieceRamp from (int i, int n) const noexcept { return { i > 0 ? at (i - 1, n) : start, end }; }
};
} // namespace zarvek
