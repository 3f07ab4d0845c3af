#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <optional>

namespace zarvek::pre
{
/** The one-shot gain match ("levelmatch"): measures the dry input against the
    final output and proposes an "output" value, which the processor timer
    applies on the message thread. A bounce does not wait for the timer: the
    chain plays the proposed value from the pass after the measurement ends, so
    the same bounce gives the same file however late the timer comes. */
struct GainMatch
{
    static constexpr float minimumOutputDb = -24.0f;
    static constexpr float maximumOutputDb = 12.0f;

    /** What the processor timer takes over from a finished measurement. */
    struct Result
    {
        bool finished = false;
        std::optional<float> outputDb; ///< set when the match found a gain
    };

    /** Once per pass, before processing, with "levelmatch" > 0.5. */
    void setSwitch (bool on) noexcept;

    bool isMeasuring() const noexcept { return measuring; }

    /** Adds one pass: sums of squares of the dry input and of the final output
        over all channels. Only passes louder than -55 dBFS (mean square) count
        towards the signal needed. */
    void accumulate (double blockInput, double blockOutput, int passLength, int channels) noexcept;

    /** After accumulate: ends the measurement once it has 0.65 s of signal or
        has waited 4 s, counting the result and handing it to the timer; when the
        host renders offline, the audio thread also holds the value it found. */
    void evaluate (double sampleRate, float outputDb, std::atomic<int>& matchResultCount, std::atomic<bool>& matchSucceeded,
                   bool offline = false) noexcept;

    /** Audio thread, once per pass with "output" as it stands: the value a bounce's
        finished match holds, until "output" moves from where it stood when the
        match ended (to that value, as the timer sets it, or anywhere, as the
        host's automation may), then nothing. */
    std::optional<float> heldOutputDb (float outputDb) noexcept;

    /** Clears measurement and hand-over (block routine on a reset request, preparation). */
    void clear() noexcept;

    /** Block routine: consumes a reset request from the state loader. */
    void applyResetRequest() noexcept;

    /** State loader: asks the audio thread to start afresh and drops a pending result. */
    void requestReset() noexcept;

    /** Processor timer: takes a finished measurement over, once. */
    Result takeResult() noexcept;

    std::atomic<bool> resetRequested { false };
    bool previousOn = false;
    bool measuring = false;
    double sumInputSquares = 0.0;
    double sumOutputSquares = 0.0;
    std::int64_t activeSamples = 0;
    std::int64_t totalSamples = 0;
    std::optional<float> heldDb;  ///< audio thread: the held value, offline
    float heldFromDb = 0.0f;      ///< audio thread: "output" when the match ended
    std::atomic<float> pendingOutputDb { 0.0f };
    std::atomic<bool> pendingOutputValid { false };
    std::atomic<bool> pendingMatchDone { false };
};

/** The chain's last look at a pass: cleans every output sample, returns the
    output peak and, while the match measures, adds the squares of the dry
    input and of the output to it. */
float scanPassOutput (juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& dry, int channels, GainMatch& gainMatch) noexcept;
} // namespace zarvek::pre
