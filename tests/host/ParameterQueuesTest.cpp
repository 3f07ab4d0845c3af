// A VST3 host's parameter queues as the built bundles take them inside the process
// calls (zarvek-host render --point): a point that is no number is left out, its
// parameter keeping the last value that is, so that what is saved afterwards holds
// numbers only; a point that leaves its parameter as it stands sounds as no point.

#include "HostStateFile.h"
#include "HostTool.h"
#include "RenderComparison.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
using zarvek::test::hostJson;

const std::string preBundle = ZARVEK_PRE_BUNDLE;
const std::string busBundle = ZARVEK_BUS_BUNDLE;

struct Queue
{
    const char* name;
    const std::string* bundle;
    std::vector<std::string> points; ///< --point NAME=VALUE@SAMPLE, in the order the queue holds them
    const char* id;                  ///< the parameter's id in the saved state
    double saved;                    ///< its value there: the last number of the queue, or the default
};

void PrintTo (const Queue& q, std::ostream* os) { *os << q.name; }

// Normalised values worked by hand from the ranges: PRE Mix 0..100 %, Input -24..24 dB,
// Preamp eight choices (0.5 lies half way from "25" to "73" and rounds up to "73", index 4);
// BUS Glue 0..100 %. The defaults: Output 0 dB, Alive on, Bus Drive 10 %.
const Queue queues[] = {
    { "PreNaNAfterANumber", &preBundle, { "Mix=0.3@100", "Mix=nan@511" }, "mix", 30.0 },
    { "PreNaNBetweenNumbers", &preBundle, { "Mix=0.2@10", "Mix=nan@20", "Mix=0.4@30" }, "mix", 40.0 },
    { "PreInfinityAlone", &preBundle, { "Output=inf@200" }, "output", 0.0 },
    { "PreMinusInfinityAfterANumber", &preBundle, { "Input=0.75@100", "Input=-inf@300" }, "input", 12.0 },
    { "PreNaNOnASwitch", &preBundle, { "Alive=nan@511" }, "alive", 1.0 },
    { "PreNaNOnASwitchTurnedOff", &preBundle, { "Alive=0@100", "Alive=nan@511" }, "alive", 0.0 },
    { "PreNaNOnAChoice", &preBundle, { "Preamp=0.5@100", "Preamp=nan@200" }, "model", 4.0 },
    { "BusNaNAfterANumber", &busBundle, { "Glue=0.3@100", "Glue=nan@511" }, "glue", 30.0 },
    { "BusNaNOnASwitch", &busBundle, { "Alive=nan@511" }, "alive", 1.0 },
    { "BusInfinityAlone", &busBundle, { "Bus Drive=inf@300" }, "drive", 10.0 },
};

class ParameterQueue : public zarvek::test::BundleTest, public testing::WithParamInterface<Queue>
{
};

/** Each queue in the first call (blocks of 512), then the state saved: its parameter holds
    the queue's last number, and no parameter holds anything but a number. Before, the
    processor took the last point whatever it was: a NaN was saved as "nan" for a
    continuous parameter and read as off by a switch. */
TEST_P (ParameterQueue, KeepsTheLastNumberAndSavesNumbersOnly)
{
    const auto& q = GetParam();
    std::vector<std::string> arguments { "render", *q.bundle, "music:-6:0.1", file ("out.wav"), "--changes-at-offsets", "--state-out", file ("state.bin") };
    for (const auto& point : q.points)
        arguments.insert (arguments.end(), { "--point", point });
    EXPECT_EQ (hostJson (arguments)["nonFiniteSamples"], 0);

    const auto xml = zarvek::test::HostStateFile (file ("state.bin")).pluginXml();
    ASSERT_NE (xml, nullptr);
    const auto* parameter = xml->getChildByAttribute ("id", q.id);
    ASSERT_NE (parameter, nullptr) << q.id;
    EXPECT_NEAR (parameter->getDoubleAttribute ("value"), q.saved, 1.0e-4);
    for (const auto* child : xml->getChildWithTagNameIterator ("PARAM"))
    {
        const auto text = child->getStringAttribute ("value");
        EXPECT_TRUE (text.containsOnly ("-0123456789.e") && std::isfinite (text.getDoubleValue()))
            << child->getStringAttribute ("id") << " = " << text;
    }
}

INSTANTIATE_TEST_SUITE_P (Points, ParameterQueue, testing::ValuesIn (queues), [] (const auto& info) { return std::string (info.param.name); });

struct Held
{
    const char* name;
    const std::string* bundle;
    std::vector<std::string> lanes; ///< --automate: each held at one value throughout
};

void PrintTo (const Held& h, std::ostream* os) { *os << h.name; }

const Held heldLanes[] = {
    { "PreSwitchesChoicesAndBypass", &preBundle,
      { "Preamp=TR:TR:0", "Alive=On:On:0", "Low Cut Slope=6 dB/oct:6 dB/oct:0", "Bypass=Off:Off:0" } },
    { "PreContinuous", &preBundle, { "Input=6:6:0", "Mix=70:70:0" } },
    { "BusSwitchesChoicesAndBypass", &busBundle, { "Bus Character=IRON:IRON:0", "Sweet=Off:Off:0", "Bypass=Off:Off:0" } },
    { "BusContinuous", &busBundle, { "Bus Drive=40:40:0", "Glue=70:70:0" } },
};

class HeldValue : public zarvek::test::BundleTest, public testing::WithParamInterface<Held>
{
};

/** Values sent again on every sample at the value they hold render as the values sent
    once, to the bit, in blocks of 512 and 1000, and allocate nothing. (Before, every
    such point of a switch, a choice or Bypass cut the call into a part of its own, a
    part a sample: the same sound for 5 to 6 times the work.) */
TEST_P (HeldValue, SentOnEverySampleSoundsAsSentOnce)
{
    const auto& h = GetParam();
    for (const char* block : { "512", "1000" })
    {
        SCOPED_TRACE (std::string ("blocks of ") + block);
        std::vector<std::string> once { "render", *h.bundle, "music:-6:1", file ("once.wav"), "--changes-at-offsets", "--block", block };
        for (const auto& lane : h.lanes)
            once.insert (once.end(), { "--automate", lane });
        auto everySample = once;
        everySample[3] = file ("every.wav");
        everySample.insert (everySample.end(), { "--points-every", "1", "--unchanged-points", "--count-allocations" });

        hostJson (once);
        const auto report = hostJson (everySample);
        EXPECT_EQ (report["allocations"], 0);
        EXPECT_EQ (report["frees"], 0);
        EXPECT_EQ (zarvek::test::firstDifferentSample (zarvek::test::readWav (file ("once.wav")), zarvek::test::readWav (file ("every.wav"))), -1);
    }
}

INSTANTIATE_TEST_SUITE_P (Lanes, HeldValue, testing::ValuesIn (heldLanes), [] (const auto& info) { return std::string (info.param.name); });
} // namespace
