#pragma once

#include "console/Connection.h"
#include "ui/options/KeldraServiceButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace zarvek
{
class FlyingHelp;
}

namespace zarvek::console
{
/** The BUS's window for building its console, opened from the compare strip in
    a call-out box: every live PRE of the session with its console, model key
    and model protection. The user ticks PREs in or out, switches MODEL LINK and
    protects single PREs, and APPLY turns the differences into requests in the
    shared directory that the PREs take up themselves. Nothing in a PRE is
    changed directly, and audio routing is the host's.

    The rows are a snapshot: only REFRESH, a console change found before an
    action, and APPLY rebuild them; a 200 ms timer refreshes the model keys.
    Message thread only. */
class ConnectPanel : public juce::Component,
                     private juce::Timer
{
public:
    /** isOwnerAlive answers whether the strip that opened the panel still exists:
        once it does not, the panel does nothing more. */
    ConnectPanel (Connection& connection, const juce::Image& plate, std::function<void()> onConnectionsSent,
                  std::function<bool()> isOwnerAlive, std::function<void()> onModelLinkChanged);
    ~ConnectPanel() override;

    static constexpr int panelWidth = 780, panelHeight = 470;
    static constexpr int timerIntervalMs = 200;

    /** The panel's own hover help, shown over it as the editor's is over the editor. */
    void setHelpOverlay (std::unique_ptr<FlyingHelp> overlay);
    FlyingHelp* getHelpOverlay() const noexcept { return helpOverlay.get(); }

    /** Reads the PRE list again and rebuilds every row; the hint explains the
        list in the result line. */
    void rebuildRows (bool showHint);

    /** Before an action: true when the console is still the snapshot's and this
        is its only BUS; otherwise the result line says why (a changed console
        also rebuilds the rows). */
    bool checkConsoleUnchanged();

    /** APPLY: connect and disconnect requests, MODEL LINK and protection. */
    void applyConnections();

    /** SELECT ALL: ticks every PRE that may be ticked. */
    void selectAll();

    /** Refreshes the model keys from the directory; public so that a test can run it. */
    void timerCallback() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The key a PRE's model index shows: "12" .. "4K", an em dash for any other. */
    static juce::String modelKeyFor (int modelIndex);

    /** The last four hexadecimal digits of an instance id, upper case. */
    static juce::String shortIdText (std::uint64_t instanceId);

    int getRowCount() const noexcept { return (int) preList.size(); }
    const PreEntry& getEntry (int row) const { return preList[(std::size_t) row]; }
    juce::ToggleButton& getMembershipToggle (int row) { return *membershipToggles[(std::size_t) row]; }
    juce::ToggleButton& getProtectToggle (int row) { return *protectToggles[(std::size_t) row]; }
    const juce::Label& getModelKeyLabel (int row) const { return *modelKeyLabels[(std::size_t) row]; }
    juce::ToggleButton& getModelLinkToggle() noexcept { return modelLinkToggle; }
    const juce::Label& getResultLabel() const noexcept { return resultLabel; }
    KeldraServiceButton& getSelectAllButton() noexcept { return selectAllButton; }

private:
    void buildRow (const PreEntry& entry, bool nameIsShared);
    bool soleBusOfConsole();
    void dismissBox();
    void showResult (const juce::String& text);

    std::unique_ptr<FlyingHelp> helpOverlay;
    Connection& connection;
    std::function<void()> onConnectionsSent;
    std::function<bool()> isOwnerAlive;
    std::function<void()> onModelLinkChanged;
    juce::ToggleButton modelLinkToggle;
    juce::Label connectionHeader, modelHeader, protectHeader;
    std::vector<std::unique_ptr<juce::ToggleButton>> protectToggles;
    std::vector<std::unique_ptr<juce::Label>> modelKeyLabels;
    juce::Label titleLabel, instructionLabel, resultLabel;
    juce::Component rowsContainer;
    juce::Viewport viewport;
    KeldraServiceButton applyButton, selectAllButton, refreshButton, closeButton;
    std::vector<PreEntry> preList;
    std::vector<std::unique_ptr<juce::ToggleButton>> membershipToggles;
    std::uint64_t snapshotGroup = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectPanel)
};
} // namespace zarvek::console
