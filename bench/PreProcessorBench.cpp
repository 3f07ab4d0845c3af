// The whole PRE processor, as a host drives it: 48 kHz, stereo, blocks of 512,
// each character at the realtime qualities NORMAL and HIGH, and ECO (no neural
// model) for the cost of everything around the model. Prints real-time
// factors: audio seconds processed per second of one thread.

#include "plugins/DadereRur/engine/DadereRurAudioProcessor.h"

#include <chrono>
#include <cstdio>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int channels = 2;
constexpr double audioSeconds = 10.0;

constexpr const char* preampLabels[] = { "12", "TR", "GR", "P1", "73", "25", "RED", "4K" };
constexpr const char* qualityLabels[] = { "ECO", "NORMAL", "HIGH" };

void setPlain (DadereRurAudioProcessor& processor, const char* id, float plain)
{
    auto* p = processor.parameters.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (plain));
}

/** A musical-ish test signal: a plucked bass line and a chord under noise. */
void fillProgram (juce::AudioBuffer<float>& block, long long firstSample)
{
    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        const double t = static_cast<double> (firstSample + i) / rate;
        const double beat = std::fmod (t * 2.0, 1.0);
        const double bass = std::sin (juce::MathConstants<double>::twoPi * 55.0 * t) * std::exp (-beat * 4.0);
        const double chord = 0.2 * (std::sin (juce::MathConstants<double>::twoPi * 220.0 * t) + std::sin (juce::MathConstants<double>::twoPi * 277.2 * t));
        const auto value = static_cast<float> (0.4 * bass + chord);
        block.setSample (0, i, value);
        block.setSample (1, i, value * 0.9f);
    }
}

/** Seconds of one thread spent processing audioSeconds of program. */
double timeProcessor (int preamp, int quality)
{
    DadereRurAudioProcessor processor;
    setPlain (processor, "model", static_cast<float> (preamp));
    setPlain (processor, "eco", quality == 0 ? 1.0f : 0.0f);
    setPlain (processor, "realtimeQuality", quality == 2 ? 1.0f : 0.0f);
    processor.prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    const auto blocks = static_cast<long long> (audioSeconds * rate / blockSize);

    // A second of warm-up lets every ramp after preparation settle.
    for (long long b = 0; b < static_cast<long long> (rate / blockSize); ++b)
    {
        fillProgram (block, b * blockSize);
        processor.processBlock (block, midi);
    }

    double seconds = 0.0;
    for (long long b = 0; b < blocks; ++b)
    {
        fillProgram (block, b * blockSize);
        const auto start = std::chrono::steady_clock::now();
        processor.processBlock (block, midi);
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
    return seconds;
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    std::printf ("PRE processor, %.0f Hz, %d channels, blocks of %d, %.0f s of program per run\n", rate, channels, blockSize, audioSeconds);
    std::printf ("%-5s %-7s %12s %14s %16s\n", "preamp", "quality", "real time x", "model share", "rest / model");

    for (int preamp = 0; preamp < 8; ++preamp)
    {
        const double withoutModel = timeProcessor (preamp, 0);
        for (const int quality : { 1, 2 })
        {
            const double whole = timeProcessor (preamp, quality);
            // The model's share is what the quality adds over running without it.
            const double model = std::max (0.0, whole - withoutModel);
            const double share = whole > 0.0 ? model / whole : 0.0;
            if (model > whole * 0.02)
                std::printf ("%-6s %-7s %11.1fx %13.0f%% %15.2f\n", preampLabels[preamp], qualityLabels[quality], audioSeconds / whole,
                             share * 100.0, withoutModel / model);
            else
                std::printf ("%-6s %-7s %11.1fx %14s %16s\n", preampLabels[preamp], qualityLabels[quality], audioSeconds / whole,
                             "no model", "-");
        }
    }
    return 0;
}
