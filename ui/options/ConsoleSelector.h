#pragma once

#include "console/ConsoleChoices.h"
#include "ui/painting/KitComboBoxLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace zarvek::console
{
/** The options page's drop-down list that puts this instance into a console or
    takes it out: the consoles with a live BUS in the session, "Not connected"
    and, in the BUS, "New separate console". It only reports the chosen group
    id; the editor asks its processor to switch. It reads the consoles only
    through the choices it is given and never writes shared memory. Message
    thread only. */
class Selector : public juce::ComboBox
{
public:
    static constexpr int notConnectedId = 1;
    static constexpr int newConsoleId = 2;
    static constexpr int firstConsoleId = 10;

    /** onConsoleChosen receives the group to join, 0 for none. */
    Selector (ConsoleChoices& choices, bool allowNewConsole, std::function<void (std::uint64_t)> onConsoleChosen);
    ~Selector() override;

    /** Brings items and selection up to date with the directory and the current
        group; cheap when nothing changed, and it never overwrites a pick whose
        change notification is still pending. */
    void refresh();

    /** The change handler: reports the picked item's group. */
    void choose();

    /** The combo box drawn as a navy well with a copper rim and an amber arrow. */
    struct Look : KitComboBoxLook
    {
        void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                           int buttonW, int buttonH, juce::ComboBox& box) override;
        juce::Font getComboBoxFont (juce::ComboBox& box) override;
    };

private:
    Look look;
    ConsoleChoices& choices;
    const bool allowNewConsole;
    std::function<void (std::uint64_t)> onConsoleChosen;
    std::vector<std::uint64_t> listedGroups; // never shrinks: a console keeps its item id
    juce::String listSignature;
    int lastSelectedId = 0;
};
} // namespace zarvek::console
