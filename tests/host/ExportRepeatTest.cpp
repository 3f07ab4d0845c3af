// An export repeats in a DAW only when what the plug-ins make of the programme
// does not depend on what the host did before it: how much silence it played
// after the preparation (Ardour plays a varying pre-roll), and what it played in
// real time before switching to offline for the export (Ardour switches without
// a reset). Through the built bundles, at a rate the models run at and at one
// they are converted to.

#include "HostTool.h"
#include "RenderComparison.h"

namespace
{
using zarvek::test::hostJson;

const std::string busBundle = ZARVEK_BUS_BUNDLE;
const std::string preBundle = ZARVEK_PRE_BUNDLE;

struct Session
{
    const char* what;
    const std::string& bundle;
    int rate;
    std::vector<std::string> options;
};

void PrintTo (const Session& s, std::ostream* os) { *os << s.what; }

const std::vector<std::string> busyBus { "--param", "Bus Drive=80",           "--param", "Glue=100",
                                         "--param", "Console Breathe=DEEP",   "--param", "Bus Alive Amount=400",
                                         "--param", "Bus Character=PUNCH",    "--param", "Console Load=100" };

std::vector<std::string> with (std::vector<std::string> options, std::initializer_list<std::string> more)
{
    options.insert (options.end(), more);
    return options;
}

const Session offlineSessions[] = {
    { "BUS at 48 kHz offline, every stage working", busBundle, 48000, with (busyBus, { "--offline" }) },
    { "BUS at 44.1 kHz offline, every stage working", busBundle, 44100, with (busyBus, { "--offline" }) },
    { "PRE at 48 kHz offline", preBundle, 48000, { "--offline", "--param", "Input=6" } },
    { "PRE at 44.1 kHz offline", preBundle, 44100, { "--offline", "--param", "Input=6" } },
    { "PRE at 44.1 kHz offline, HIGH after NORMAL", preBundle, 44100,
      { "--offline", "--param", "Input=6", "--param", "Bounce Quality=HIGH", "--param", "Realtime Neural Quality=NORMAL" } },
};

const Session realtimeSessions[] = {
    { "BUS at 44.1 kHz in real time, every stage working", busBundle, 44100, busyBus },
    { "PRE at 44.1 kHz in real time", preBundle, 44100, { "--param", "Input=6" } },
};

class RenderedSession : public zarvek::test::BundleTest, public testing::WithParamInterface<Session>
{
protected:
    zarvek::test::Audio render (const zarvek::test::Audio& input, std::vector<std::string> options)
    {
        const auto& session = GetParam();
        zarvek::test::writeWav (file ("in.wav"), input);
        std::vector<std::string> arguments { "render", session.bundle, file ("in.wav"), file ("out.wav"), "--rate", std::to_string (session.rate) };
        arguments.insert (arguments.end(), session.options.begin(), session.options.end());
        arguments.insert (arguments.end(), options.begin(), options.end());
        hostJson (arguments);
        return zarvek::test::readWav (file ("out.wav"));
    }

    zarvek::test::Audio programmeAfter (int silence) const
    {
        const auto& session = GetParam();
        auto input = zarvek::test::noise (2, session.rate, session.rate, 5);
        for (auto& channel : input.channels)
            channel.insert (channel.begin(), static_cast<size_t> (silence), 0.0f);
        return input;
    }

    static zarvek::test::Audio withoutFirst (zarvek::test::Audio audio, int samples)
    {
        for (auto& channel : audio.channels)
            channel.erase (channel.begin(), channel.begin() + samples);
        return audio;
    }
};

class LeadingSilence : public RenderedSession
{
};

/** A host may play any amount of silence between preparing a plug-in and the
    programme (Ardour plays a varying pre-roll, a region may start later): the
    programme comes out the same to the bit, shifted by the silence. The silence
    lasts whole blocks, as the blocks of an export fall on the same samples of the
    session however long its pre-roll: the PRE's rounding depends on where its
    blocks fall by about -144 dB. */
TEST_P (LeadingSilence, DoesNotChangeTheProgrammeAfterIt)
{
    constexpr int block = 512; // zarvek-host's
    const auto alone = render (programmeAfter (0), {});
    for (const int silence : { block, 7 * block, 87 * block })
    {
        const auto output = withoutFirst (render (programmeAfter (silence), {}), silence);
        EXPECT_EQ (zarvek::test::firstDifferentSample (alone, output), -1) << silence << " samples of silence first";
    }
}

class PlaybackBeforeAnOfflineRendering : public RenderedSession
{
};

/** As Ardour exports after the user played part of the session: the same
    instance plays the programme in real time up to any sample, then renders the
    whole input from its start offline without a reset (its switch to offline
    resets it). The programme comes out as a freshly prepared instance renders
    it, to the bit, and nothing allocates where the mode switches. Before, the
    reset left the models with what they had played: the BUS differed to the end
    of the render (by up to 0.22 after 512 samples played), the PRE for 0.3 s
    (0.043); only a pre-roll of silence long enough to empty them hid it. */
TEST_P (PlaybackBeforeAnOfflineRendering, DoesNotChangeIt)
{
    const int rate = GetParam().rate;
    const auto input = programmeAfter (0);
    const auto fresh = render (input, {});
    for (const int played : { 1, 512, 1000, rate / 2 + 7, rate })
    {
        const auto afterPlayback = render (input, { "--played-first", std::to_string (played), "--count-allocations" });
        EXPECT_EQ (zarvek::test::firstDifferentSample (fresh, afterPlayback), -1) << played << " samples played in real time first";
    }
}

const auto sessionName = [] (const auto& info) { return zarvek::test::alphanumericNameOf (info.param.what); };
INSTANTIATE_TEST_SUITE_P (Offline, LeadingSilence, testing::ValuesIn (offlineSessions), sessionName);
INSTANTIATE_TEST_SUITE_P (InRealTime, LeadingSilence, testing::ValuesIn (realtimeSessions), sessionName);
INSTANTIATE_TEST_SUITE_P (Offline, PlaybackBeforeAnOfflineRendering, testing::ValuesIn (offlineSessions), sessionName);
} // namespace
