// pre-sweep: runs ZARVEK PRE's processor (linked, not hosted) on a 100 Hz tone at
// -12 dBFS while "input" climbs in fine steps, for each preamp with Alive on and
// off, and prints as JSON how the energy above 6 kHz follows it. A shaping curve
// that is smooth gives a curve without jumps; a kink or a switch in the kernels,
// the sag or their tables shows as a jump between neighbouring steps.
#include "plugins/DadereRur/engine/parameters/ParameterIds.h"
#include "plugins/DadereRur/engine/plugin/DadereRurAudioProcessor.h"
#include "tools/host/HostError.h"
#include "tools/host/LinkedTool.h"
#include "tools/host/Parameters.h"
#include "tools/wav/HighBand.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <iostream>

namespace
{
using zarvek::host::HostError;

constexpr const char* usage
    = "usage: pre-sweep [--preamp NAME]... [--alive on|off] [--from DB] [--to DB] [--step DB] [--param NAME=VALUE]... [--curve]\n"
      "Sweeps Input from --from to --to dB (default -24 to 24) in steps of --step dB (default 0.01) for each preamp\n"
      "(default all) with Alive on and off (default both), the value written where the chain reads it (a host reaches\n"
      "only tenths of a dB). Prints, per preamp and Alive, the largest change of the loudest channel's energy above\n"
      "6 kHz between neighbouring steps where either lies above -120 dBFS, and with --curve every step.\n";

constexpr double rate = 48000.0;
constexpr int block = 512;
// At 48000 Hz one period of 100 Hz is exactly the 480 samples of periodSamples; a change to the
// rate or the tone has to change that too.
constexpr double toneHz = 100.0, toneDbfs = -12.0;
/** Each step lasts five periods of the tone; the last two are measured, when the input's 30 ms ramp has long ended. */
constexpr int periodSamples = 480, stepPeriods = 5, measuredPeriods = 2;
// Comes to 24000 samples, run once before a sweep's first step.
constexpr double settleSeconds = 0.5;
/** Below this the high band is rounding noise or the first onset of a shaper's harmonics, far below hearing:
    their steps mean nothing. */
constexpr double floorDb = -120.0;
// The largest value --step accepts; its error message repeats the number in words.
constexpr double finestStepDb = 0.1;

// Used when no --preamp is given. Names from the command line are not compared with this list.
const char* const allPreamps[] = { "12", "TR", "GR", "P1", "73", "25", "RED", "4K" };

struct Options
{
    std::vector<std::string> preamps;
    std::vector<bool> alive { true, false };
    double from = -24.0, to = 24.0, step = 0.01;
    std::vector<zarvek::host::ParameterSetting> parameters;
    bool curve = false;
};

// getDoubleValue turns text such as abc into 0 without complaint, so text with other characters or
// without a digit is refused first. This also rules out exponents: 1e3 throws.
double numberFrom (const std::string& option, const std::string& text)
{
    const auto value = juce::String (text);
    if (! value.containsOnly ("0123456789.-+") || ! value.containsAnyOf ("0123456789"))
        throw HostError (option + " needs a number, got \"" + text + "\"");
    return value.getDoubleValue();
}

Options parseArguments (int argc, char** argv)
{
    Options options;
    zarvek::host::forEachArgument (argc, argv, [&options] (const std::string& argument, const auto& value)
    {
        if (argument == "--preamp")
            options.preamps.push_back (value());
        else if (argument == "--alive")
        {
            const auto text = value();
            if (text != "on" && text != "off")
                throw HostError ("--alive takes on or off");
            // Replaces the default pair, so a repeated --alive keeps the last value, whereas each
            // --preamp adds a name.
            options.alive = { text == "on" };
        }
        else if (argument == "--from")
            options.from = numberFrom (argument, value());
        else if (argument == "--to")
            options.to = numberFrom (argument, value());
        else if (argument == "--step")
            options.step = numberFrom (argument, value());
        else if (argument == "--param")
            options.parameters.push_back (zarvek::host::parseParameterSetting (value()));
        else if (argument == "--curve")
            options.curve = true;
        else
            throw HostError ("unexpected argument \"" + argument + "\"");
    });
    // Filled in after parsing, so that named preamps stand in place of the full list instead of
    // joining it.
    if (options.preamps.empty())
        options.preamps.assign (std::begin (allPreamps), std::end (allPreamps));
    if (! (options.step > 0.0 && options.step <= finestStepDb))
        throw HostError ("--step must lie above 0 and at most at 0.1");
    // Equal ends are allowed and give a sweep of a single step.
    if (! (options.from >= -24.0 && options.to <= 24.0 && options.from <= options.to))
        throw HostError ("--from and --to must lie in -24..24, --from first");
    return options;
}

/** The PRE running on a phase-continuous tone, measured as it goes. */
class SweptPre
{
public:
    // The order matters: the --param settings come first, so the sweep's own Preamp and Alive win
    // over them, and all are applied before prepareToPlay, so the processor starts with them.
    SweptPre (const Options& options, const std::string& preamp, bool aliveOn)
    {
        for (const auto& setting : options.parameters)
            zarvek::host::applyParameterSetting (processor, setting);
        zarvek::host::applyParameterSetting (processor, { "Preamp", preamp });
        zarvek::host::applyParameterSetting (processor, { "Alive", aliveOn ? "On" : "Off" });
        processor.setRateAndBufferSizeDetails (rate, block);
        processor.prepareToPlay (rate, block);
        // One filter per channel, since each carries its state from sample to sample.
        filters.assign (2, zarvek::tools::HighBandFilter (rate));
    }

    /** The loudest channel's high band in dBFS over the measured end of a step at the input gain. */
    double step (double inputDb)
    {
        input->store (static_cast<float> (inputDb));
        // Runs 2400 samples and measures the last 960. Those are two whole periods, so the result
        // does not depend on where in the tone the measurement begins.
        return run (stepPeriods * periodSamples, measuredPeriods * periodSamples);
    }

    // Brings the processor to rest at the first gain: one step sets the input, with its result
    // discarded, then half a second runs unmeasured. Without it the first steps would include the
    // start-up.
    void settle (double inputDb)
    {
        step (inputDb);
        run (static_cast<int> (settleSeconds * rate), 0);
    }

private:
    // Feeds the tone to both channels and returns the mean power of the louder one's high band in
    // dB over the last measured samples, or 0 when none are to be measured.
    double run (int length, int measured)
    {
        const double amplitude = std::pow (10.0, toneDbfs / 20.0);
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        double sums[2] {};
        for (int done = 0; done < length;)
        {
            // A step of 2400 samples becomes four blocks of 512 and one of 352.
            const int n = std::min (block, length - done);
            // The last argument lets the buffer shrink without allocating again.
            buffer.setSize (2, n, false, false, true);
            for (int i = 0; i < n; ++i)
            {
                // position is a member, so the tone runs on without a break between blocks and
                // steps. The remainder keeps the angle within one period, where the sine stays
                // exact however long the sweep.
                const double phase = 6.283185307179586 * toneHz * static_cast<double> (position++ % periodSamples) / rate;
                const auto x = static_cast<float> (amplitude * std::sin (phase));
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            processor.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    // The filter takes in the unmeasured samples too; skipping them would start
                    // the measurement with a filter that has not settled.
                    const double y = filters[(size_t) c].process (buffer.getSample (c, i));
                    // With length 2400 and measured 960 this holds from sample 1440 on; with
                    // measured 0 it never does.
                    if (done + i >= length - measured)
                        sums[c] += y * y;
                }
            done += n;
        }
        return measured > 0 ? zarvek::tools::powerDb (std::max (sums[0], sums[1]) / measured) : 0.0;
    }

    zarvek::DadereRurAudioProcessor processor;
    // Points into the processor, so it must stay declared after it: members are initialised in
    // order of declaration.
    std::atomic<float>* input = processor.parameters.getRawParameterValue (zarvek::pre::ids::input);
    std::vector<zarvek::tools::HighBandFilter> filters;
    long long position = 0;
};

// Builds a new processor for each curve, so nothing carries over from the preamp before.
nlohmann::json sweep (const Options& options, const std::string& preamp, bool aliveOn)
{
    SweptPre pre (options, preamp, aliveOn);
    // Counts both ends: -24 to 24 in steps of 0.01 is 4800 intervals and 4801 steps. Rounding
    // guards against a quotient that falls just below the whole number.
    const int steps = static_cast<int> (std::lround ((options.to - options.from) / options.step)) + 1;
    pre.settle (options.from);

    auto curve = nlohmann::json::array();
    double previous = 0.0, largestJump = 0.0, largestAt = options.from;
    for (int k = 0; k < steps; ++k)
    {
        // Worked out from k instead of added up, so rounding errors do not build up over thousands
        // of steps.
        const double inputDb = options.from + options.step * k;
        const double db = pre.step (inputDb);
        // The first step has no neighbour. Sizes are compared without sign but the sign is kept:
        // going from -60 to -63 dB records -3 and replaces an earlier +2. The position noted is
        // the later step of the two.
        if (k > 0 && std::max (db, previous) > floorDb && std::abs (db - previous) > std::abs (largestJump))
        {
            largestJump = db - previous;
            largestAt = inputDb;
        }
        // Rounding to thousandths removes the floating-point tail from the printed gain.
        if (options.curve)
            curve.push_back ({ std::round (inputDb * 1000.0) / 1000.0, db });
        previous = db;
    }

    nlohmann::json result { { "preamp", preamp }, { "alive", aliveOn }, { "largestJumpDb", largestJump },
                            { "at", std::round (largestAt * 1000.0) / 1000.0 } };
    if (options.curve)
        result["curve"] = curve;
    return result;
}

// Prints one JSON object per line and flushes it, so finished curves can be read while later ones
// still run.
void run (const Options& options)
{
    for (const auto& preamp : options.preamps)
        for (const bool aliveOn : options.alive)
            std::cout << sweep (options, preamp, aliveOn).dump() << std::endl;
}
} // namespace

// Arguments are parsed inside the callback, so a HostError from parsing is thrown within
// runLinkedTool, as one from the sweep is.
int main (int argc, char** argv)
{
    return zarvek::host::runLinkedTool ("pre-sweep", usage, [&] { run (parseArguments (argc, argv)); });
}
