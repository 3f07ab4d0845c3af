// What a change of preamp costs the audio thread: the PRE processor as a host drives it
// (48 kHz, stereo, realtime at NORMAL and HIGH), on a program, with the preamp changed
// to the next character every 0.1 s, at blocks of 64, 256 and 512. The incoming
// character's voice is primed during the change's warm-up from the input the PRE holds;
// the blocks from a request to the end of its crossfade carry that work.
//
// Per block size and quality it prints, as shares of a block's real-time budget (its
// length in time), the median block outside changes and the worst block during a change
// beside its goal (with the median of each change's worst block, which a busy machine
// moves less), and the processor time a change adds over the same blocks without one.
// Goal: the worst block during a change within a quarter of the budget at blocks of 256
// and more, and within 0.4 of it at 64, where a block's own overheads weigh more. In a
// DAW the budget is shared with every other plug-in on the thread.

#include "Median.h"
#include "Playback.h"
#include "Program.h"
#include "Ratios.h"
#include "ThreadClock.h"
#include "plugins/DadereRur/engine/dsp/voices/ChangePlan.h"
#include "plugins/DadereRur/engine/dsp/voices/CharacterSwitch.h"
#include "plugins/DadereRur/engine/plugin/DadereRurAudioProcessor.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
using namespace zarvek::bench;

constexpr int numCharacters = 8;
constexpr double changeEverySeconds = 0.1;
constexpr int changes = 48;

/** The goal for the worst block during a change, as a share of its budget. */
double budgetGoal (int blockSize) { return blockSize >= 256 ? 0.25 : 0.4; }


struct Figures
{
    double steady = 0.0;          ///< median block outside changes, share of the budget
    double worst = 0.0;           ///< worst block during a change
    double medianWorst = 0.0;     ///< median over the changes of each one's worst block
    double costPerChange = 0.0;   ///< seconds a change adds
    double quietestChange = 0.0;  ///< the least a change added
    double loudestChange = 0.0;   ///< the most
};

Figures measure (int blockSize, int quality)
{
    zarvek::DadereRurAudioProcessor processor;
    setPlain (processor, "model", 0.0f);
    setPlain (processor, "eco", 0.0f);
    setPlain (processor, "realtimeQuality", quality == 2 ? 1.0f : 0.0f);
    processor.prepareToPlay (rate, blockSize);

    const double budget = blockSize / rate;
    const auto blocksPerChange = static_cast<long long> (changeEverySeconds * rate / blockSize);
    // The change's warm-up and crossfade, with a block to spare either side.
    const int changeLength = zarvek::pre::ChangePlan::forBlock (rate, quality, false).warmUp + static_cast<int> (zarvek::pre::CharacterSwitch::fadeSeconds * rate);
    const auto blocksInChange = static_cast<long long> (changeLength / blockSize) + 2;
    const auto warmUp = static_cast<long long> (warmUpSeconds * rate / blockSize);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (channels, blockSize);
    std::vector<double> steady, changeWorst, changeCost;
    double worst = 0.0;
    for (int change = 0; change < changes; ++change)
    {
        // Every change starts a block of its own after warm-up blocks that settle the last.
        const long long first = warmUp + change * blocksPerChange;
        double worstOfChange = 0.0, secondsInChange = 0.0;
        for (long long b = change == 0 ? 0 : first - blocksPerChange + blocksInChange; b < first + blocksInChange; ++b)
        {
            if (b == first)
                setPlain (processor, "model", static_cast<float> ((change + 1) % numCharacters));
            zarvek::bench::fillProgram (block, b * blockSize, rate);
            const double start = threadSeconds();
            processor.processBlock (block, midi);
            const double seconds = threadSeconds() - start;

            if (b >= first)
            {
                worstOfChange = std::max (worstOfChange, seconds);
                secondsInChange += seconds;
            }
            else if (b >= warmUp)
                steady.push_back (seconds);
        }
        worst = std::max (worst, worstOfChange);
        changeWorst.push_back (worstOfChange);
        changeCost.push_back (secondsInChange);
    }

    const double steadyBlock = zarvek::bench::median (steady);
    for (auto& cost : changeCost)
        cost -= steadyBlock * static_cast<double> (blocksInChange);
    return { steadyBlock / budget,
             worst / budget,
             zarvek::bench::median (changeWorst) / budget,
             zarvek::bench::median (changeCost),
             *std::min_element (changeCost.begin(), changeCost.end()),
             *std::max_element (changeCost.begin(), changeCost.end()) };
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    std::printf ("PRE preamp change, %.0f Hz, %d channels, realtime, a change every %.1f s (%d changes), thread processor time\n", rate, channels,
                 changeEverySeconds, changes);
    std::printf ("%-7s %6s %14s %14s %6s %20s %24s\n", "quality", "block", "steady/budget", "worst/budget", "goal", "median worst/budget",
                 "ms a change adds (range)");
    for (const int quality : { 1, 2 })
        for (const int blockSize : { 64, 256, 512 })
        {
            const auto f = measure (blockSize, quality);
            const double goal = budgetGoal (blockSize);
            std::printf ("%-7s %6d %14.3f %14.3f %6.2f %20.3f %10.2f (%.2f-%.2f)\n", qualityLabels[quality], blockSize, f.steady, f.worst, goal,
                         f.medianWorst, f.costPerChange * 1000.0, f.quietestChange * 1000.0, f.loudestChange * 1000.0);
            const std::string what = std::string ("PRE change, worst block/budget, ") + qualityLabels[quality] + " " + std::to_string (blockSize);
            char goalText[16], spread[64];
            std::snprintf (goalText, sizeof (goalText), "<= %.2f", goal);
            std::snprintf (spread, sizeof (spread), "median of each change's worst %.3f", f.medianWorst);
            zarvek::bench::recordRatio (what.c_str(), goalText, f.worst, f.worst <= goal, spread);
        }
    return 0;
}
