// Damaged and hostile state blocks handed to the built bundles, as a host hands back
// a saved project.

#include "HostStateFile.h"
#include "HostTool.h"

#include <cmath>

namespace
{
using zarvek::test::HostStateFile;
using zarvek::test::hostJson;
using zarvek::test::readWav;

/** Both bundles, with a state saved at Output -10 dB under the host's bypass, whose
    trailer therefore carries the bypass. */
class StateBlock : public zarvek::test::BundleTest, public testing::WithParamInterface<std::string>
{
protected:
    void SetUp() override
    {
        BundleTest::SetUp();
        zarvek::test::writeWav (file ("in.wav"), zarvek::test::noise (2, 48000, 4800));
        hostJson ({ "render", GetParam(), "silence:0.05", file ("saving.wav"), "--param", "Output=-10", "--bypass",
                    "--state-out", file ("saved.state") });
    }

    /** The input rendered from a fresh instance with the given extra options. */
    zarvek::test::Audio render (const std::string& name, const std::vector<std::string>& options)
    {
        std::vector<std::string> arguments { "render", GetParam(), file ("in.wav"), file (name) };
        arguments.insert (arguments.end(), options.begin(), options.end());
        hostJson (arguments);
        return readWav (file (name));
    }
};

TEST_P (StateBlock, ATrailerSizeThatDoesNotFitIsIgnoredAndTheStateStillLoads)
{
    const HostStateFile saved (file ("saved.state"));
    const auto withoutTrailer = render ("without-trailer.wav", { "--param", "Output=-10" });
    ASSERT_NE (render ("intact.wav", { "--state-in", file ("saved.state") }).channels, withoutTrailer.channels)
        << "the intact trailer brings the bypass back";

    // What fits in front of the size: all but the size, its identifier and the zero word.
    const auto fitting = saved.privateSizeOffset() - sizeof (juce::uint64);
    struct Case
    {
        std::string what;
        juce::uint64 size;
    };
    std::vector<Case> cases;
    for (int byte = 2; byte <= 6; ++byte)
        cases.push_back ({ "a bit flipped in byte " + std::to_string (byte), saved.privateSize() ^ (juce::uint64 { 0x80 } << (8 * byte)) });
    cases.push_back ({ "the whole block's size", saved.component.getSize() });
    cases.push_back ({ "one byte more than fits", fitting + 1 });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        HostStateFile damaged (file ("saved.state"));
        damaged.setPrivateSize (c.size);
        damaged.save (file ("damaged.state"));

        const auto rendered = render ("damaged.wav", { "--state-in", file ("damaged.state") });
        EXPECT_EQ (rendered.channels, withoutTrailer.channels) << "the state without its trailer: Output -10 dB, not bypassed";
    }
}

TEST_P (StateBlock, AnOutputThatIsNoNumberLoadsAsTheDefaultAndIsNotSavedAgain)
{
    HostStateFile state (file ("saved.state"));
    auto xml = state.pluginXml();
    ASSERT_NE (xml, nullptr);
    xml->getChildByAttribute ("id", "output")->setAttribute ("value", "nan");
    state.setPluginXml (*xml);
    state.setPrivateSize (0); // no private data: without the saved bypass
    state.save (file ("nan.state"));

    const auto loaded = render ("nan.wav", { "--state-in", file ("nan.state"), "--state-out", file ("resaved.state") });
    EXPECT_EQ (loaded.channels, render ("plain.wav", {}).channels) << "Output at its default, 0 dB";

    const auto resaved = HostStateFile (file ("resaved.state")).pluginXml();
    ASSERT_NE (resaved, nullptr);
    const auto* output = resaved->getChildByAttribute ("id", "output");
    ASSERT_NE (output, nullptr);
    EXPECT_EQ (output->getDoubleAttribute ("value", 0.0), 0.0) << output->toString();
}

INSTANTIATE_TEST_SUITE_P (Bundles, StateBlock, testing::Values (ZARVEK_PRE_BUNDLE, ZARVEK_BUS_BUNDLE),
                          [] (const auto& info) { return info.index == 0 ? std::string ("Pre") : std::string ("Bus"); });
} // namespace
