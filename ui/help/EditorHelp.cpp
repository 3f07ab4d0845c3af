/*
 * Keeps the processor's two atomics, the help overlay, the options page and the HELP button in
 * step. connect() carries changes outward from the overlay into the atomics, while sync() pushes
 * the stored values back into the widgets. A language picked on the options page takes the same
 * outward route, because it goes through the overlay first.
 */
#include "ui/help/EditorHelp.h"

#include "ui/help/FlyingHelp.h"
#include "ui/options/KeldraOptions.h"

namespace zarvek
{
namespace
{
    const juce::Identifier helpActiveProperty { "zarvekHelpActive" };
    const juce::Identifier helpLanguageProperty { "zarvekHelpLanguage" };
    constexpr int lastLanguage = 3;
} // namespace

int EditorHelp::languageItemId (int language)
{
    // Item ids start at 1 because a juce::ComboBox uses 0 for no selection. Language 2 gives item
    // 3, while 7 is cut to 3 and gives 4.
    return language < 0 ? 1 : std::min (language, lastLanguage) + 1;
}

void EditorHelp::connect (std::function<void()> notifyHost, std::function<void()> closeOptionsPage) const
{
    // The callbacks keep their own copy of this view: it refers to the editor's parts, which outlive them.
    overlay.onActiveChanged = [view = *this, notifyHost] (bool active)
    {
        view.followHelp = active;
        view.helpButton.setToggleState (active, juce::dontSendNotification);
        notifyHost();
    };
    overlay.onLanguageChanged = [view = *this, notifyHost] (int language)
    {
        view.helpLanguage = language;
        view.optionsPage.languageBox.setSelectedId (languageItemId (language), juce::dontSendNotification);
        notifyHost();
    };
    // Passing true makes the overlay call onLanguageChanged, which stores the value; the box is
    // then set silently, so no loop arises.
    optionsPage.onHelpLanguageChanged = [&help = overlay] (int language) { help.setLanguage (language, true); };
    optionsPage.onIntroRequested = [&help = overlay, closeOptionsPage = std::move (closeOptionsPage)]
    {
        closeOptionsPage();
        help.startTour();
    };
    sync();
}

void EditorHelp::sync() const
{
    const int language = helpLanguage.load();
    const bool follow = followHelp.load();

    editor.getProperties().set (helpActiveProperty, follow);
    editor.getProperties().set (helpLanguageProperty, language);
    if (language != overlay.getLanguage())
        overlay.setLanguage (language, false);
    optionsPage.languageBox.setSelectedId (languageItemId (language), juce::dontSendNotification);
    if (follow != overlay.isActive())
        overlay.setActive (follow, false);
    // Read only after the overlay has been switched, so the button shows the new state.
    helpButton.setToggleState (overlay.isActive(), juce::dontSendNotification);
}
} // namespace zarvek
