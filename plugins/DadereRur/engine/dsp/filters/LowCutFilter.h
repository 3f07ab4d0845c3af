#pragma once

#include "plugins/DadereRur/engine/dsp/pass/PassContext.h"
#include "plugins/DadereRur/engine/parameters/ChainParameters.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace zarvek::pre
{
/** The user's low cut: three slopes, a cutoff that glides in the log domain,
    and switching (on, off, slope) that crossfades from the old response to the
    new one over 18 ms, so that no filter state jumps. */
class LowCutFilter
{
public:
    enum Slope
    {
        sixDbPerOctave = 0,
        twelveDbPerOctave = 1,
        besselTwelveDbPerOctave = 2
    };

    static constexpr float minimumFrequency = 20.0f;
    static constexpr float maximumFrequency = 400.0f;

    /** The rate (at least 8 kHz) and one or two channels; then reset. The
        requested state (setParameters) is kept. */
    void prepare (const StageSpec& spec) noexcept;
    /** Unconfigured and silent: the next pass takes the requested state at once, without a fade. */
    void reset() noexcept;

    /** Requested state; applied, faded, by the next process call (after a fade under way ends). */
    void setParameters (bool enabled, float frequency, int slope) noexcept;

    /** The requested state from the parameters: "lowcutenabled" with "lowcutfreq",
        or else the older stepped "lowcut" (index 0..12, 0 is off); the frequency
        limited to the filter's range. */
    void followParameters (bool frequencyEnabled, float frequency, int legacyIndex, int slope) noexcept;

    /** Filters the first min(buffer channels, prepared channels) channels in place. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    void follow (const ChainParameters& parameters) noexcept
    {
        followParameters (parameters.lowCutEnabled(), parameters.lowCutFrequency(), parameters.legacyLowCutIndex(), parameters.lowCutSlope());
    }
    void process (juce::AudioBuffer<float>& pass, const PassContext&, const PassFindings&) noexcept { process (pass); }

    float getCurrentFrequency() const noexcept { return currentFrequency; }
    bool isActive() const noexcept { return active; }
    bool isFading() const noexcept { return fadeRemaining > 0; }

private:
    /** Transposed direct form II biquad, in double precision: with its poles this
        close to 1 (a cutoff of 20 to 400 Hz), single precision turns a difference
        in the input's last bit into one of 1e-4 at the output, so the sound would
        hang on where the host cuts its blocks upstream. */
    struct Section
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double s1 = 0.0, s2 = 0.0;

        double process (double in) noexcept
        {
            const double out = b0 * in + s1;
            s1 = b1 * in - a1 * out + s2;
            s2 = b2 * in - a2 * out;
            return out;
        }

        /** The states the section would hold after a constant input for ever;
            returns its output then. */
        double settleOn (double in) noexcept
        {
            const double out = (b0 + b1 + b2) / (1.0 + a1 + a2) * in;
            s2 = b2 * in - a2 * out;
            s1 = b1 * in - a1 * out + s2;
            return out;
        }
    };

    static constexpr int maxChannels = 2;
    static constexpr int sectionsPerChannel = 2;
    using SectionPair = std::array<Section, sectionsPerChannel>;

    /** The two sections of a slope at a cutoff and rate, with cleared states. */
    static SectionPair designSections (int slope, double frequency, double sampleRate) noexcept;
    /** Gives every channel the current slope's sections at the frequency. */
    void design (double frequency, bool keepStates) noexcept;
    void applyPendingChange() noexcept;
    void glideCutoff (double logTarget) noexcept;
    /** The outgoing response and the weight of the incoming one for the next sample. */
    float nextFadeWeight() noexcept;

    std::array<SectionPair, maxChannels> sections {};
    /** While a fade runs: the response faded from, and whether it filtered at all. */
    std::array<SectionPair, maxChannels> fadingSections {};
    bool fadingActive = false;
    /** The incoming sections start settled on the first sample they see. */
    bool settlePending = false;
    int fadeLength = 1;
    int fadeRemaining = 0;
    double sampleRate = 48000.0;
    float frequencySmoothing = 1.0f;
    float targetFrequency = 30.0f;
    float currentFrequency = 30.0f;
    /** Double: in single precision the glide's last steps fall below the
        resolution of the logarithm and it would stall short of its snap point. */
    double logCurrentFrequency = 0.0;
    int smoothingCountdown = 0;
    int numChannels = maxChannels;
    int targetSlope = twelveDbPerOctave;
    int currentSlope = -1;
    bool enabled = false;
    bool active = false;
    bool configured = false;
};
} // namespace zarvek::pre
