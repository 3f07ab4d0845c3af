/*
 * Turns a command line into one call of a run function, and its outcome into an exit code. main
 * collects the arguments as UTF-8, opens a display for the commands that show an editor, starts
 * the framework and hands over to run, which picks the command by the first argument and the
 * argument count. Positional arguments are passed on as they stand, while parseOptions gathers the
 * rest into one Options value. Errors travel up to main as exceptions, where a UsageError also
 * brings up the usage text.
 */
#include "Commands.h"
#include "tools/host/controller/HandOver.h"
#include "tools/host/editor/Embed.h"
#include "HostError.h"
#include "HostLimits.h"
#include "ProgramList.h"
#include "tools/host/editor/Snapshot.h"
#include "tools/host/editor/Screen.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
using namespace zarvek::host;

constexpr const char* usage =
    "usage:\n"
    "  zarvek-host info BUNDLE [--rate R] [--block N]\n"
    "  zarvek-host render BUNDLE IN OUT.wav [--rate R] [--block N] [--param NAME=VALUE]...\n"
    "                     [--automate NAME=FROM:TO:SECONDS[@START][;FROM:TO:SECONDS[@START]]...]...\n"
    "                     [--automation FILE] [--bypass] [--offline]\n"
    "                     [--state-in F] [--state-out F] [--count-allocations]\n"
    "                     [--separate-buffers] [--changes-in-process] [--declared-block N]\n"
    "                     [--changes-at-offsets [--points-every N] [--unchanged-points]] [--point NAME=VALUE@SAMPLE]...\n"
    "                     [--render-twice | --render-again N] [--played-first N]\n"
    "  zarvek-host state BUNDLE [--param NAME=VALUE]... [--normalised NAME=VALUE]... [--random-parameters SEED]\n"
    "  zarvek-host hand-over BUNDLE [--normalised NAME=VALUE]...\n"
    "  zarvek-host programs BUNDLE\n"
    "  zarvek-host analyse FILE.wav\n"
    "  zarvek-host snapshot BUNDLE OUT.png [--size 0|1|2] [--colour-set N] [--param NAME=VALUE]...\n"
    "                       [--options] [--state-in F]\n"
    "  zarvek-host embed BUNDLE [--size 0|1|2] [--colour-set N] [--param NAME=VALUE]... [--state-in F]\n"
    "                    then on standard input: param TITLE | keys | quit\n"
    "IN is a WAV file or sine:FREQ:DBFS:SECONDS, noise:DBFS:SECONDS, music:DBFS:SECONDS, silence:SECONDS.\n";

constexpr int largestSizeIndex = 2;
constexpr int largestColourSet = 4;
constexpr int largestSeed = 999999999; // the most the nine digits parseInteger reads allow
constexpr int largestRepeat = 1000;
constexpr int largestPointSpacing = largestBlock;
constexpr int largestPlayedFirst = 999999999; // the most the nine digits parseInteger reads allow

// A mistake in the command line itself, kept as its own type so that main can answer it with the
// usage text and exit code 2 instead of 1.
struct UsageError : HostError
{
    using HostError::HostError;
};

// Moves the caller's index on to the value, so that the loop in parseOptions steps past it: with
// --rate at 4 and 48000 at 5, it returns 48000 and leaves index at 5, and the loop goes on at 6.
juce::String valueAfter (const juce::StringArray& args, int& index)
{
    if (index + 1 >= args.size())
        throw UsageError (args[index].toStdString() + " needs a value");
    return args[++index];
}

/** A whole number from lowest to highest; digits beyond what fits are an error, never a wrap. */
int parseInteger (const juce::String& text, const char* what, int lowest, int highest)
{
    // Signs, spaces and decimal points are refused here, so a negative number never reaches the
    // range check.
    if (text.isEmpty() || ! text.containsOnly ("0123456789"))
        throw UsageError (std::string (what) + " must be a whole number, got \"" + text.toStdString() + "\"");

    // Leading zeros must not count towards the digit limit: 0000000048 has ten characters but
    // becomes 48. A text of zeros only becomes empty, which reads as 0.
    const auto digits = text.trimCharactersAtStart ("0");
    constexpr int mostDigits = 9; // below 2^31, so the conversion cannot overflow
    // Ten or more digits are not converted but replaced by highest + 1, which the next test
    // refuses. The sum is made in 64 bits, so it would hold even if highest were the largest int.
    const auto value = digits.length() > mostDigits ? static_cast<juce::int64> (highest) + 1 : digits.getLargeIntValue();
    if (value < lowest || value > highest)
        throw UsageError (std::string (what) + " must lie between " + std::to_string (lowest) + " and " + std::to_string (highest));
    return static_cast<int> (value);
}

// Knows nothing of the command, so an option that the command has no use for is still accepted. A
// repeated option with a single value keeps the last one, while --param, --normalised, --point and
// the automation options add up in the order given.
Options parseOptions (const juce::StringArray& args, int first)
{
    Options options;
    for (int i = first; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        if (arg == "--rate")
        {
            options.sampleRate = parseInteger (valueAfter (args, i), "--rate", lowestRate, highestRate);
            options.rateWasGiven = true;
        }
        else if (arg == "--block")
            options.blockSize = parseInteger (valueAfter (args, i), "--block", 1, largestBlock);
        else if (arg == "--param")
            options.settings.push_back (parseParameterSetting (valueAfter (args, i)));
        else if (arg == "--normalised")
            options.settings.push_back (parseParameterSetting (valueAfter (args, i), true));
        else if (arg == "--random-parameters")
            options.randomParameterSeed = static_cast<std::uint32_t> (parseInteger (valueAfter (args, i), "--random-parameters", 0, largestSeed));
        else if (arg == "--separate-buffers")
            options.separateBuffers = true;
        else if (arg == "--changes-in-process")
            options.changesInProcess = true;
        else if (arg == "--render-twice")
            options.renderAgain = 1;
        else if (arg == "--render-again")
            options.renderAgain = parseInteger (valueAfter (args, i), "--render-again", 1, largestRepeat);
        else if (arg == "--played-first")
            options.playedFirst = parseInteger (valueAfter (args, i), "--played-first", 1, largestPlayedFirst);
        else if (arg == "--declared-block")
            options.declaredBlockSize = parseInteger (valueAfter (args, i), "--declared-block", 1, largestBlock);
        else if (arg == "--changes-at-offsets")
            options.changesInProcess = options.changesAtOffsets = true;
        else if (arg == "--points-every")
            options.pointSpacing = parseInteger (valueAfter (args, i), "--points-every", 1, largestPointSpacing);
        else if (arg == "--unchanged-points")
            options.unchangedPoints = true;
        else if (arg == "--point")
            options.points.push_back (parsePoint (valueAfter (args, i)));
        else if (arg == "--automate" || arg == "--automation")
        {
            // valueAfter moves i, but arg still refers to the option's own element, so the next
            // line can still compare it.
            const auto value = valueAfter (args, i);
            const auto lanes = arg == "--automate" ? parseAutomation (value) : readAutomationFile (value);
            options.automations.insert (options.automations.end(), lanes.begin(), lanes.end());
        }
        else if (arg == "--count-allocations")
            options.countAllocations = true;
        else if (arg == "--bypass")
            options.bypass = true;
        else if (arg == "--offline")
            options.offline = true;
        else if (arg == "--state-in")
            options.stateIn = valueAfter (args, i);
        else if (arg == "--state-out")
            options.stateOut = valueAfter (args, i);
        else if (arg == "--size")
            options.sizeIndex = parseInteger (valueAfter (args, i), "--size", 0, largestSizeIndex);
        else if (arg == "--colour-set")
            options.colourSet = parseInteger (valueAfter (args, i), "--colour-set", 0, largestColourSet);
        else if (arg == "--options")
            options.openOptions = true;
        else
            throw UsageError ("unknown option \"" + arg.toStdString() + "\"");
    }
    return options;
}

// Expects at least one argument. The counts include the command itself: render needs four, and its
// options start at index 4. parseOptions runs before the command is entered, so a bad option stops
// it before any work on the bundle.
int run (const juce::StringArray& args)
{
    const auto command = args[0];
    if (command == "info" && args.size() >= 2)
        return runInfo (args[1], parseOptions (args, 2));
    if (command == "render" && args.size() >= 4)
        return runRender (args[1], args[2], args[3], parseOptions (args, 4));
    if (command == "state" && args.size() >= 2)
        return runState (args[1], parseOptions (args, 2));
    if (command == "hand-over" && args.size() >= 2)
        return runHandOver (args[1], parseOptions (args, 2));
    // No options here, so an extra argument makes the count differ from 2 and ends at the error
    // below.
    if (command == "programs" && args.size() == 2)
        return runPrograms (args[1]);
    if (command == "analyse" && args.size() == 2)
        return runAnalyse (args[1]);
    if (command == "snapshot" && args.size() >= 3)
        return runSnapshot (args[1], args[2], parseOptions (args, 3));
    if (command == "embed" && args.size() >= 2)
        return runEmbed (args[1], parseOptions (args, 2));

    throw UsageError (args.isEmpty() ? "no command given" : "bad command line");
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    if (args.isEmpty() || args[0] == "--help")
    {
        std::cout << usage;
        // An empty command line counts as a usage error, while asking for help is a success.
        return args.isEmpty() ? 2 : 0;
    }

    // An editor needs a display: without one, a private one, opened before the framework looks for it.
    std::unique_ptr<screen::Display> display;
    try
    {
        if (args[0] == "snapshot" || args[0] == "embed")
            display = screen::openDisplay();
    }
    catch (const std::exception& error)
    {
        std::cerr << "zarvek-host: " << error.what() << std::endl;
        return 1;
    }

    // Declared after display, so it is destroyed first and the framework shuts down while the
    // display is still open. It has to stay alive throughout run.
    const juce::ScopedJuceInitialiser_GUI juce;
    try
    {
        return run (args);
    }
    catch (const UsageError& error)
    {
        // This handler stands before the general one because the first match is taken. A malformed
        // --param throws a plain HostError, so it does not bring up the usage text.
        std::cerr << "zarvek-host: " << error.what() << "\n" << usage;
        return 2;
    }
    catch (const std::exception& error)
    {
        std::cerr << "zarvek-host: " << error.what() << std::endl;
        return 1;
    }
}
