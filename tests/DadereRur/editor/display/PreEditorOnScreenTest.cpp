// The PRE editor in a host's window on a private display: clicks that open lists.

#include "plugins/DadereRur/editor/DadereRurAudioProcessorEditor.h"
#include "plugins/DadereRur/engine/plugin/DadereRurAudioProcessor.h"
#include "ui/options/KeldraOptions.h"
#include "support/console/IpcNamespace.h"
#include "support/files/TemporaryConfigHome.h"
#include "ui/display/DesktopFixture.h"

namespace
{
/** The editor inside the fixture's stand-in for the host's editor window. */
struct PreEditorOnScreen : zarvek::test::DesktopFixture
{
    PreEditorOnScreen()
    {
        editor.addAndMakeVisible (preEditor);
        editor.setSize (preEditor.getWidth(), preEditor.getHeight());
        settle();
    }

    ~PreEditorOnScreen() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        settle();
    }

    juce::Button& headerButton (const juce::String& name)
    {
        for (auto* child : preEditor.getChildren())
            if (child->getName() == name)
                return dynamic_cast<juce::Button&> (*child);
        throw std::runtime_error ("no button " + name.toStdString());
    }

    /** A list has opened and holds the keyboard: the hand-back to the host that
        the click started has come and gone without closing it. */
    bool listOpenWithTheKeyboard() { return popupHoldsKeyboard(); }

    zarvek::test::TemporaryConfigHome config;
    zarvek::test::ScopedIpcNamespace space;
    zarvek::DadereRurAudioProcessor processor;
    zarvek::DadereRurAudioProcessorEditor preEditor { processor };
};

// The editor's own window holds the keyboard when the click comes, as in a host
// that gives it to the plug-in: the hand-back to the host that the click starts
// must not close the list the click opens. Waits for conditions, never a set time.
TEST_F (PreEditorOnScreen, MixLinkOutsideAConsoleOpensTheOptionsPageWithTheConsoleListOpen)
{
    auto& mixLink = headerButton ("HEADER MIX LINK");
    giveSystemFocusTo (preEditor);
    click (mixLink);

    EXPECT_TRUE (zarvek::test::pumpMessagesUntil ([this] { return listOpenWithTheKeyboard(); }));
    EXPECT_TRUE (preEditor.isOptionsPageOpen());
    EXPECT_FALSE (mixLink.getToggleState());
    EXPECT_TRUE (preEditor.getOptionsPage().selector->isPopupActive());
}

TEST_F (PreEditorOnScreen, ThePresetButtonOpensThePresetMenu)
{
    giveSystemFocusTo (preEditor);
    click (headerButton ("HEADER PRESET"));
    EXPECT_TRUE (zarvek::test::pumpMessagesUntil ([this] { return listOpenWithTheKeyboard(); }));
}
} // namespace
