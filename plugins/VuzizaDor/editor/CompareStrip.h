#pragma once

#include "CompareStatus.h"
#include "ConsoleMatrixLabel.h"
#include "console/Connection.h"
#include "ui/options/KeldraServiceButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zarvek::console
{
/** The console part of the BUS's face: CONNECT opens the connect panel, A/B
    switches the whole console between "PROCESSED" and "ORIGINAL", a label
    names the A/B state and a dot-matrix line tells how many PREs are
    connected, processing or still pending.

    A layer over the whole editor that places its own children and paints
    nothing; clicks between them fall through to the editor. Everything it
    shows is read again from the console at each refresh. Message thread only. */
class CompareStrip : public juce::Component
{
public:
    /** onConnectionsSent is handed to the connect panel; onStateChanged to the
        panel as its MODEL LINK change. */
    CompareStrip (Connection& connection, const juce::Image& plate, std::function<void()> onConnectionsSent,
                  std::function<void()> onStateChanged);
    ~CompareStrip() override;

    /** Re-reads the console and updates buttons, labels and tooltips (every editor tick). */
    void refreshStatus();

    /** CONNECT: the connect panel in a call-out box at the button. */
    void openConnectPanel();

    /** A/B: asks the console for the other state. */
    void toggleCompare();

    void resized() override;

    /** The open call-out box, null when no connect panel is open. */
    juce::CallOutBox* getConnectBox() const noexcept { return connectBox.getComponent(); }

    KeldraServiceButton& getConnectButton() noexcept { return connectButton; }
    KeldraServiceButton& getCompareButton() noexcept { return compareButton; }
    const juce::Label& getStateLabel() const noexcept { return stateLabel; }
    const ConsoleMatrixLabel& getStatusLabel() const noexcept { return statusLabel; }

private:
    CompareStatus readStatus();

    Connection& connection;
    juce::Image plate;
    std::function<void()> onConnectionsSent;
    std::function<void()> onStateChanged;
    juce::Component::SafePointer<juce::CallOutBox> connectBox;
    KeldraServiceButton connectButton, compareButton;
    juce::Label stateLabel { "Console comparison state" };
    ConsoleMatrixLabel statusLabel { "Console connection status" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompareStrip)
};
} // namespace zarvek::console
