// Host states saved by the release at edda522, the last that changed the switches, the
// preamp change and the parameters' handling: today's plug-ins load them with the settings
// the release saved, and play them as that release played them.
//
// Beside each state (its defaults, and a setting other than the default for every
// parameter but the one-shot gain match, which is saved off and, set on, moves Output by
// what it measures) lie the release's figures: each channel's level per octave of the rendering it
// made with that state. ZARVEK_RECORD_RELEASE_FIGURES=FOLDER writes them anew from the
// release's renderings FOLDER/<state>.wav.

#include "HostStateFile.h"
#include "HostTool.h"
#include "OctaveBands.h"

#include <cstdlib>
#include <fstream>
#include <map>

namespace
{
using json = nlohmann::json;

const std::string releaseFolder = ZARVEK_RELEASE_STATES;
// What the release rendered with each state, as a host plays it in real time.
const std::string signal = "music:-18:2";
// Models and smoothers settle within the first half second.
constexpr double measuredFromSeconds = 0.5;

struct ReleaseState
{
    const char* name;
    const char* bundle;
    /** Each parameter as the release was given it. */
    std::map<std::string, double> parameters;
};

void PrintTo (const ReleaseState& s, std::ostream* os) { *os << s.name; }

const ReleaseState releaseStates[] = {
    { "pre-defaults", ZARVEK_PRE_BUNDLE,
      { { "input", 0 }, { "model", 0 }, { "eco", 0 }, { "headroom", 20.4 }, { "texture", 100 }, { "mix", 100 }, { "output", 0 },
        { "alive", 1 }, { "mixlink", 0 }, { "levelmatch", 0 }, { "lowcut", 0 }, { "lowcutslope", 1 }, { "lowcutfreq", 50 },
        { "lowcutenabled", 0 }, { "realtimeQuality", 0 }, { "bounceQuality", 2 } } },
    { "pre-settings", ZARVEK_PRE_BUNDLE,
      { { "input", 6 }, { "model", 4 }, { "eco", 1 }, { "headroom", 12 }, { "texture", 130 }, { "mix", 80 }, { "output", -6 },
        { "alive", 0 }, { "mixlink", 1 }, { "levelmatch", 0 }, { "lowcut", 6 }, { "lowcutslope", 2 }, { "lowcutfreq", 120 },
        { "lowcutenabled", 1 }, { "realtimeQuality", 1 }, { "bounceQuality", 1 } } },
    { "bus-defaults", ZARVEK_BUS_BUNDLE,
      { { "drive", 10 }, { "load", 50 }, { "iron", 100 }, { "glue", 55 }, { "output", 0 }, { "character", 0 }, { "alive", 1 },
        { "gainmatch", 0 }, { "mixlink", 1 }, { "sweet", 1 }, { "meterview", 0 }, { "realtimeQuality", 1 }, { "bounceQuality", 2 },
        { "breathe", 0 }, { "predrive", 0 }, { "aliveamount", 150 }, { "busaliveamount", 100 }, { "sweetamount", 100 } } },
    { "bus-settings", ZARVEK_BUS_BUNDLE,
      { { "drive", 40 }, { "load", 80 }, { "iron", 120 }, { "glue", 30 }, { "output", -4 }, { "character", 2 }, { "alive", 0 },
        { "gainmatch", 0 }, { "mixlink", 0 }, { "sweet", 0 }, { "meterview", 1 }, { "realtimeQuality", 0 }, { "bounceQuality", 1 },
        { "breathe", 1 }, { "predrive", 6 }, { "aliveamount", 250 }, { "busaliveamount", 60 }, { "sweetamount", 150 } } },
};

std::map<std::string, double> parametersOf (const juce::XmlElement& state)
{
    std::map<std::string, double> values;
    for (const auto* child : state.getChildWithTagNameIterator ("PARAM"))
        values[child->getStringAttribute ("id").toStdString()] = child->getDoubleAttribute ("value");
    return values;
}

std::string figuresFile (const std::string& name) { return releaseFolder + "/" + name + ".json"; }

/** Writes the figures of the release's rendering, when asked to. */
void recordFiguresIfAsked (const std::string& name)
{
    const char* renderings = std::getenv ("ZARVEK_RECORD_RELEASE_FIGURES");
    if (renderings == nullptr)
        return;
    const auto levels = zarvek::test::octaveLevelsDb (zarvek::test::readWav (std::string (renderings) + "/" + name + ".wav"), measuredFromSeconds);
    std::ofstream (figuresFile (name)) << json { { "signal", signal }, { "measuredFromSeconds", measuredFromSeconds },
                                                 { "octaveCentresHz", zarvek::test::octaveCentresHz }, { "octaveLevelsDb", levels } }.dump (1)
                                       << "\n";
}

class ReleaseStates : public zarvek::test::BundleTest, public testing::WithParamInterface<ReleaseState>
{
protected:
    std::string stateFile() const { return releaseFolder + "/" + GetParam().name + ".state"; }

    /** Today's rendering with the release's state, and the state today's plug-in saves after it. */
    void render()
    {
        const auto report = zarvek::test::hostJson ({ "render", GetParam().bundle, signal, file ("today.wav"), "--state-in", stateFile(),
                                                      "--state-out", file ("resaved.state") });
        ASSERT_EQ (report["nonFiniteSamples"], 0);
    }
};

TEST_P (ReleaseStates, LoadWithTheSettingsTheReleaseSaved)
{
    render();
    const auto released = zarvek::test::HostStateFile (stateFile()).pluginXml();
    const auto today = zarvek::test::HostStateFile (file ("resaved.state")).pluginXml();
    ASSERT_NE (released, nullptr);
    ASSERT_NE (today, nullptr);

    // Plain values as the state stores them: a float's rounding to 32 bits at most.
    constexpr double tolerance = 1.0e-4;
    const auto releasedValues = parametersOf (*released), todayValues = parametersOf (*today);
    EXPECT_EQ (releasedValues.size(), GetParam().parameters.size());
    EXPECT_EQ (todayValues.size(), GetParam().parameters.size());
    for (const auto& [id, value] : GetParam().parameters)
    {
        SCOPED_TRACE (id);
        ASSERT_TRUE (releasedValues.count (id) == 1 && todayValues.count (id) == 1);
        EXPECT_NEAR (releasedValues.at (id), value, tolerance) << "the release saved";
        EXPECT_NEAR (todayValues.at (id), value, tolerance) << "today's plug-in holds";
    }

    for (const char* identity : { "dadereRursetKind", "dadereRursetName" })
        EXPECT_EQ (today->getStringAttribute (identity), released->getStringAttribute (identity)) << identity;
}

TEST_P (ReleaseStates, SoundAsTheReleasePlayedThem)
{
    recordFiguresIfAsked (GetParam().name);
    render();

    std::ifstream figures (figuresFile (GetParam().name));
    ASSERT_TRUE (figures.good()) << figuresFile (GetParam().name);
    const auto released = json::parse (figures)["octaveLevelsDb"].get<std::vector<std::vector<double>>>();
    const auto today = zarvek::test::octaveLevelsDb (zarvek::test::readWav (file ("today.wav")), measuredFromSeconds);

    // Within half a decibel in every octave: the model files trained since the release move
    // the renderings that play them by up to 0.3 dB (those without a model are unchanged),
    // where a setting read or meant otherwise moves some octave by more (Output by a step of
    // 1 dB, another preamp, the low cut's frequency, slope or switch, Mix, Input, Glue, Sweet).
    constexpr double toleranceDb = 0.5;
    ASSERT_EQ (today.size(), released.size());
    for (size_t channel = 0; channel < today.size(); ++channel)
        for (size_t octave = 0; octave < today[channel].size(); ++octave)
            EXPECT_NEAR (today[channel][octave], released[channel][octave], toleranceDb)
                << "channel " << channel << ", octave at " << zarvek::test::octaveCentresHz[octave] << " Hz";
}

INSTANTIATE_TEST_SUITE_P (Edda522, ReleaseStates, testing::ValuesIn (releaseStates),
                          [] (const auto& info) { return zarvek::test::testNameOf (info.param.name); });
} // namespace
