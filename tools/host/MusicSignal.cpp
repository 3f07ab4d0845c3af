#include "MusicSignal.h"

#include <array>
#include <cmath>

namespace zarvek::host
{
namespace
{
    constexpr double beatsPerSecond = 2.0; // 120 bpm
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    /** A pitch in Hz from a MIDI note number. */
    double hertz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

    /** A note of the bass line for each eighth note, two bars long. */
    constexpr std::array<int, 16> bassLine { 33, 33, 45, 33, 36, 36, 48, 36, 31, 31, 43, 31, 38, 38, 40, 43 };
    /** The chord changes each bar: A minor, F major, C major, G major (as MIDI notes). */
    constexpr std::array<std::array<int, 3>, 4> chords { { { 57, 60, 64 }, { 53, 57, 60 }, { 48, 52, 55 }, { 55, 59, 62 } } };
} // namespace

void fillMusic (juce::AudioBuffer<float>& audio, double sampleRate, float peakGain)
{
    juce::Random random (7);
    const int length = audio.getNumSamples();
    double bassPhase = 0.0, kickPhase = 0.0;

    for (int i = 0; i < length; ++i)
    {
        const double t = i / sampleRate;
        const double beats = t * beatsPerSecond;
        const double inBeat = std::fmod (beats, 1.0) / beatsPerSecond;      // seconds since the beat
        const double inEighth = std::fmod (beats * 2.0, 1.0) / (2.0 * beatsPerSecond);

        // Kick on every beat: a falling sine with a fast decay.
        kickPhase += twoPi * (45.0 + 90.0 * std::exp (-inBeat * 30.0)) / sampleRate;
        const double kick = std::sin (kickPhase) * std::exp (-inBeat * 9.0);

        // Bass: a plucked saw-ish tone from the first few harmonics.
        const int eighth = static_cast<int> (beats * 2.0) % static_cast<int> (bassLine.size());
        bassPhase += twoPi * hertz (bassLine[static_cast<size_t> (eighth)]) / sampleRate;
        const double bass = (std::sin (bassPhase) + 0.5 * std::sin (2.0 * bassPhase) + 0.25 * std::sin (3.0 * bassPhase))
                          * std::exp (-inEighth * 5.0);

        // Chord: soft partials, a bar per chord.
        const auto& chord = chords[static_cast<size_t> (static_cast<int> (beats / 4.0) % static_cast<int> (chords.size()))];
        double pad = 0.0;
        for (const int note : chord)
            pad += std::sin (twoPi * hertz (note) * t) + 0.3 * std::sin (twoPi * 2.0 * hertz (note) * t);

        // Hi-hat on the off-beats: short noise bursts.
        const bool offBeat = static_cast<int> (beats * 2.0) % 2 == 1;
        const double hat = offBeat ? (random.nextDouble() * 2.0 - 1.0) * std::exp (-inEighth * 60.0) : 0.0;

        const double mono = 0.45 * kick + 0.3 * bass + 0.06 * pad;
        audio.setSample (0, i, static_cast<float> (mono + 0.08 * hat));
        if (audio.getNumChannels() > 1)
            audio.setSample (1, i, static_cast<float> (mono * 0.95 + 0.05 * hat));
    }

    const float peak = audio.getMagnitude (0, length);
    if (peak > 0.0f)
        audio.applyGain (peakGain / peak);
}
} // namespace zarvek::host
