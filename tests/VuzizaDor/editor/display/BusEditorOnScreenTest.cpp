// The BUS editor in a host's window on a private display: the connect panel in
// its call-out box.

#include "plugins/VuzizaDor/editor/CompareStrip.h"
#include "plugins/VuzizaDor/editor/ConnectPanel.h"
#include "plugins/VuzizaDor/editor/VuzizaDorAudioProcessorEditor.h"
#include "plugins/VuzizaDor/engine/parameters/ParameterIds.h"
#include "plugins/VuzizaDor/engine/plugin/VuzizaDorAudioProcessor.h"
#include "support/audio/ParameterValues.h"
#include "support/console/ConsoleAgentProcess.h"
#include "support/console/IpcNamespace.h"
#include "support/files/TemporaryConfigHome.h"
#include "ui/display/DesktopFixture.h"

namespace
{

struct BusEditorOnScreen : zarvek::test::DesktopFixture
{
    BusEditorOnScreen()
    {
        editor.setSize (busEditor->getWidth(), busEditor->getHeight());
        editor.addAndMakeVisible (*busEditor);
        settle();
    }

    ~BusEditorOnScreen() override
    {
        busEditor.reset();
        settle();
    }

    juce::CallOutBox* openConnectPanel()
    {
        auto& strip = busEditor->getCompareStrip();
        click (strip.getConnectButton());
        zarvek::test::pumpMessagesUntil ([&strip] { return strip.getConnectBox() != nullptr; });
        return strip.getConnectBox();
    }

    static zarvek::console::ConnectPanel* panelIn (juce::CallOutBox* box)
    {
        for (auto* child : box->getChildren())
            if (auto* panel = dynamic_cast<zarvek::console::ConnectPanel*> (child))
                return panel;
        return nullptr;
    }

    zarvek::test::TemporaryConfigHome config;
    zarvek::test::ScopedIpcNamespace space;
    zarvek::VuzizaDorAudioProcessor processor;
    std::unique_ptr<zarvek::VuzizaDorAudioProcessorEditor> busEditor = std::make_unique<zarvek::VuzizaDorAudioProcessorEditor> (processor);
};

// On Linux a call-out box closes itself once no window of the process holds the
// keyboard: the CONNECT click must not hand the keyboard back to the host.
TEST_F (BusEditorOnScreen, ConnectOpensThePanelWhichStaysOpenUntilTheEditorGoes)
{
    auto* box = openConnectPanel();
    ASSERT_NE (box, nullptr);
    // Open with the keyboard: the hand-back the click started has come and gone.
    EXPECT_TRUE (zarvek::test::pumpMessagesUntil ([this] { return popupHoldsKeyboard(); }));
    auto& strip = busEditor->getCompareStrip();
    ASSERT_EQ (strip.getConnectBox(), box);
    EXPECT_TRUE (box->isShowing());
    ASSERT_NE (panelIn (box), nullptr);
    EXPECT_EQ (panelIn (box)->getResultLabel().getText(), "No PREs found. Insert PRE, then REFRESH.");

    juce::Component::SafePointer<juce::CallOutBox> watched (box);
    busEditor.reset();
    zarvek::test::pumpMessagesUntil ([&watched] { return watched == nullptr; });
    EXPECT_EQ (watched, nullptr);
}

TEST_F (BusEditorOnScreen, OnceThePanelClosesTheHostHasTheKeyboardAgain)
{
    auto* box = openConnectPanel();
    ASSERT_NE (box, nullptr);
    ASSERT_TRUE (zarvek::test::pumpMessagesUntil ([this] { return popupHoldsKeyboard(); }));

    juce::Component::SafePointer<juce::CallOutBox> watched (box);
    box->dismiss();
    zarvek::test::pumpMessagesUntil ([&watched] { return watched == nullptr; });
    // The hand-back travels through the server and the message loop: a busy machine takes longer than a fixed wait.
    EXPECT_TRUE (zarvek::test::pumpMessagesUntil ([this] { return systemFocus() == host; })) << "focus is on window " << systemFocus();
}

TEST_F (BusEditorOnScreen, ConnectingAPreSwitchesMixLinkOnAndClosesThePanel)
{
    zarvek::test::setPlain (processor.parameters, zarvek::bus::ids::mixLink, 0.0f);
    zarvek::test::ConsoleAgentProcess pre (ZARVEK_CONSOLE_AGENT);
    ASSERT_TRUE (pre.send ("open pre Vocal").value ("ok", false));

    auto* box = openConnectPanel();
    ASSERT_NE (box, nullptr);
    auto* panel = panelIn (box);
    ASSERT_NE (panel, nullptr);
    ASSERT_EQ (panel->getRowCount(), 1);
    panel->getMembershipToggle (0).setToggleState (true, juce::dontSendNotification);
    panel->applyConnections();

    juce::Component::SafePointer<juce::CallOutBox> watched (box);
    zarvek::test::pumpMessagesUntil ([&watched] { return watched == nullptr; });
    EXPECT_EQ (watched, nullptr);
    EXPECT_EQ (zarvek::test::plain (processor.parameters, zarvek::bus::ids::mixLink), 1.0f);
}
} // namespace
