#pragma once

#include <algorithm>
#include <cstdint>

namespace zarvek
{
/** Where a piece lies on a smoother's linear ramp (PieceSmoother): each
    value of the piece is then the ramp's own at its place, to the last bit,
    whatever pieces the ramp is cut into, so that a course does not depend
    on where the host's blocks end. */
struct RampPlace
{
    float from = 0.0f, to = 0.0f;
    int length = 0;  ///< the ramp's samples; 0 for a piece on none
    int done = 0;    ///< of them, before the piece
    int samples = 0; ///< the piece's

    bool isOnRamp() const noexcept { return length > 0; }

    /** The ramp's value `share` of the way along it: what the smoother itself takes. */
    static float valueAt (float from, float to, double share) noexcept
    {
        return static_cast<float> (from + (static_cast<double> (to) - from) * share);
    }

    /** The value at sample i of n in the piece, n its samples or a multiple of them
        (an oversampled pass): the ramp at done + (i + 1) x samples / n samples, its
        target from its end on. The share is the same fraction however the piece is
        cut, and so rounds alike. */
    float at (int i, int n) const noexcept
    {
        const auto place = static_cast<std::int64_t> (done) * n + static_cast<std::int64_t> (i + 1) * samples;
        const auto whole = static_cast<std::int64_t> (length) * n;
        return place >= whole ? to : valueAt (from, to, static_cast<double> (place) / static_cast<double> (whole));
    }
};

/** A control's course over one piece of a chain (the BUS's pieces, the PRE's
    passes): from the value it ended the last piece on to the value this piece
    ends on, in equal steps per sample.
    The piece's last sample has the value the piece is given, so at every piece
    boundary the control stands where a value held for the whole piece would,
    and between boundaries it never steps. */
struct PieceRamp
{
    constexpr PieceRamp() noexcept = default;
    constexpr PieceRamp (float startValue, float endValue, RampPlace onRamp = {}) noexcept : start (startValue), end (endValue), ramp (onRamp) {}

    float start = 0.0f; ///< where the last piece ended
    float end = 0.0f;   ///< where this piece ends
    RampPlace ramp;     ///< when the piece lies on one

    static PieceRamp steady (float value) noexcept { return { value, value }; }

    bool isSteady() const noexcept { return start == end; }

    /** The value at sample i of a piece of n samples (or of n at a multiple of its rate);
        the last one is end. */
    float at (int i, int n) const noexcept
    {
        if (isSteady() || i + 1 >= n)
            return end;
        if (ramp.isOnRamp())
            return ramp.at (i, n);
        return start + (end - start) * static_cast<float> (i + 1) / static_cast<float> (n);
    }

    /** The course over the piece's samples from i on (of a piece of n): the same
        values sample for sample, for a stage that joins the piece part way. */
    PieceRamp from (int i, int n) const noexcept
    {
        PieceRamp rest { i > 0 ? at (i - 1, n) : start, end, ramp };
        rest.ramp.done += i;
        rest.ramp.samples -= i;
        return rest;
    }
};
} // namespace zarvek
