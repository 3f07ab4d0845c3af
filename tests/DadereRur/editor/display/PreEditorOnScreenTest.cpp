// The PRE editor in a host's window on a private display: clicks that open lists.

#include "plugins/DadereRur/editor/DadereRurAudioProcessorEditor.h"
#include "plugins/DadereRur/engine/DadereRurAudioProcessor.h"
#include "support/IpcNamespace.h"
#include "support/TemporaryConfigHome.h"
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

    /** True when a menu or list is open, which this closes. */
    bool aListIsOpen() { return juce::PopupMenu::dismissAllActiveMenus(); }

    zarvek::test::TemporaryConfigHome config;
    zarvek::test::ScopedIpcNamespace space;
    DadereRurAudioProcessor processor;
    DadereRurAudioProcessorEditor preEditor { processor };
};

TEST_F (PreEditorOnScreen, MixLinkOutsideAConsoleOpensTheOptionsPageWithTheConsoleListOpen)
{
    auto& mixLink = headerButton ("HEADER MIX LINK");
    click (mixLink);
    zarvek::test::pumpMessages (std::chrono::milliseconds (300));

    EXPECT_FALSE (mixLink.getToggleState());
    EXPECT_TRUE (preEditor.isOptionsPageOpen());
    EXPECT_TRUE (aListIsOpen());
}

// The editor's own window holds the keyboard when the click comes: the hand-back
// to the host that the click starts must not close the list it opens.
TEST_F (PreEditorOnScreen, ThePresetButtonOpensThePresetMenu)
{
    click (headerButton ("HEADER PRESET"));
    zarvek::test::pumpMessages (std::chrono::milliseconds (300));
    EXPECT_TRUE (aListIsOpen());
}
} // namespace
