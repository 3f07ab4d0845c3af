#pragma once

namespace zarvek::pre
{
/** The name display's change of preamp: the old name fades out over the first
    48 % of 420 ms, nothing shows until 52 %, then the new name fades in. A
    change during a fade starts a new one from the name then shown. */
class NameCrossFade
{
public:
    static constexpr double fadeMs = 420.0;

    /** The first name, shown at once without a fade. */
    void show (int index) noexcept;

    /** From the editor's timer: follows the preamp index; true when the display must repaint. */
    bool update (int index, double nowMs) noexcept;

    int shownPreamp = -1;
    int previousPreamp = -1;
    double fadeStartMs = 0.0;
    float fadeProgress = 1.0f;
};

/** Opacity of the outgoing and incoming names at a fade progress 0..1. */
float outgoingNameAlpha (float progress) noexcept;
float incomingNameAlpha (float progress) noexcept;
} // namespace zarvek::pre
