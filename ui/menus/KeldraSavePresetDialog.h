#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zarvek
{
/** "SAVE CURRENT AS...": a small modal dialog asking for a preset name. SAVE or
    Return saves, CANCEL, Escape, closing or a click elsewhere drops it. Its
    name field is the one text entry allowed to hold the keyboard. The editor
    owns it (a new dialog replaces the old); dismissing only hides it.
    Message thread only. */
class KeldraSavePresetDialog : public juce::AlertWindow
{
public:
    static constexpr const char* nameFieldName = "presetName";

    /** kind is "PRE" or "BUS"; onSave gets the name as typed (the preset manager cleans it). */
    KeldraSavePresetDialog (juce::Component& parent, const juce::String& kind,
                            std::function<void (const juce::String&)> onSave);
    ~KeldraSavePresetDialog() override;

    /** Shows the dialog modally with the proposed name selected, so typing replaces it. */
    void open();

    void userTriedToCloseWindow() override;
    void inputAttemptWhenModal() override;

private:
    static constexpr int saveResult = 1;
    static constexpr int cancelResult = 0;

    void finish (int result);

    juce::Component::SafePointer<juce::Component> parent;
    std::function<void (const juce::String&)> onSave;
};
} // namespace zarvek
