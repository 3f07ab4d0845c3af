/*
 * Builds the preset popup as numbered items, shows it asynchronously and turns the picked number
 * back into a preset action. showFor() takes one snapshot of the user names and keeps it in a Pick
 * beside the actions, so buildMenu() and handleResult() count over the same list. A deletion takes
 * a second asynchronous step through a confirmation box before deleteConfirmed() runs it. Error
 * texts from loading and deleting end in a warning box over the editor.
 */
#include "ui/menus/KeldraPresetMenu.h"

#include "ui/KeyboardFocusGuard.h"
#include "ui/WarningBox.h"

namespace zarvek
{
namespace
{
    constexpr const char* failureTitle = "Preset action failed";

    void showFailure (const juce::String& message, juce::Component* editor)
    {
        // An empty answer means success, so callers can pass an action's result straight in.
        if (message.isNotEmpty())
            showWarningBox (failureTitle, message, editor);
    }
} // namespace

// Item ids carry the meaning: factory row r has id r + 1, because 0 means dismissed. Factory ids
// must stay below saveCurrentAsId, which handleResult() tests later than the factory range.
juce::PopupMenu KeldraPresetMenu::buildMenu (const PresetMenuSource& source, const juce::StringArray& userNames)
{
    const auto& factory = source.factoryNames;

    juce::PopupMenu menu;
    if (! factory.isEmpty())
        menu.addItem (1, factory[0], true, source.isCurrentFactoryPreset (factory[0]));

    juce::PopupMenu demo;
    for (int row = 1; row < factory.size(); ++row)
        demo.addItem (row + 1, factory[row], true, source.isCurrentFactoryPreset (factory[row]));
    menu.addSubMenu ("DEMO - Explore the System", demo);
    menu.addSeparator();

    const int n = userNames.size();
    if (n > 0)
    {
        // Loading and deleting use two adjoining id blocks of n each. With three user presets,
        // 10000 to 10002 load and 10003 to 10005 delete.
        juce::PopupMenu load, remove;
        for (int i = 0; i < n; ++i)
        {
            load.addItem (firstUserPresetId + i, userNames[i], true, source.isCurrentUserPreset (userNames[i]));
            remove.addItem (firstUserPresetId + n + i, userNames[i]);
        }
        menu.addSubMenu ("LOAD USER", load);
        menu.addSubMenu ("DELETE USER", remove);
    }

    menu.addItem (saveCurrentAsId, "SAVE CURRENT AS...");
    return menu;
}

void KeldraPresetMenu::showFor (juce::Component& editor, juce::Button& button, PresetMenuSource source,
                                std::function<void()> onSaveCurrentAs)
{
    Pick pick { &editor, &button, std::move (source), {}, std::move (onSaveCurrentAs) };
    if (pick.source.userPresetNames)
        pick.userNames = pick.source.userPresetNames();

    auto menu = buildMenu (pick.source, pick.userNames);
    // The popup is a window of its own and does not inherit the button's look, so it is handed
    // over here.
    menu.setLookAndFeel (&button.getLookAndFeel());

    button.setToggleState (true, juce::dontSendNotification);
    KeldraTextInput::holdKeyboardForPopup (editor);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button),
                        [pick = std::move (pick)] (int id) { handleResult (id, pick); });
}

// Runs after the menu has closed, also for id 0, which puts out the button's light and matches no
// branch below.
void KeldraPresetMenu::handleResult (int id, const Pick& pick)
{
    if (pick.editor == nullptr || pick.button == nullptr)
        return;
    pick.button->setToggleState (false, juce::dontSendNotification);

    const int factoryCount = pick.source.factoryNames.size();
    const int n = pick.userNames.size();

    if (id >= 1 && id <= factoryCount)
    {
        pick.source.applyFactoryPreset (id - 1);
    }
    else if (id >= firstUserPresetId && id < firstUserPresetId + n)
    {
        showFailure (pick.source.loadPreset (pick.userNames[id - firstUserPresetId]), pick.editor);
    }
    else if (id >= firstUserPresetId + n && id < firstUserPresetId + 2 * n)
    {
        // The inverse of buildMenu(): with three names, id 10004 gives 10004 - 10000 - 3 = 1, the
        // second name.
        const auto name = pick.userNames[id - firstUserPresetId - n];
        const auto options = juce::MessageBoxOptions()
                                 .withIconType (juce::MessageBoxIconType::WarningIcon)
                                 .withTitle ("Delete user preset?")
                                 .withMessage (name)
                                 .withButton ("Delete")
                                 .withButton ("Cancel");
        KeldraTextInput::holdKeyboardForPopup (*pick.editor);
        // The box answers after this call has returned, so the lambda keeps its own copies of the
        // pick and the name.
        juce::AlertWindow::showAsync (options, [pick, name] (int result) { deleteConfirmed (result, pick, name); });
    }
    else if (id == saveCurrentAsId && pick.onSaveCurrentAs)
    {
        pick.onSaveCurrentAs();
    }
}

void KeldraPresetMenu::deleteConfirmed (int result, const Pick& pick, const juce::String& name)
{
    constexpr int deleteAnswer = 1;
    // The editor may have closed while the question was open; the preset is then kept.
    if (pick.editor == nullptr || result != deleteAnswer)
        return;

    showFailure (pick.source.deletePreset (name), pick.editor);
}
} // namespace zarvek
