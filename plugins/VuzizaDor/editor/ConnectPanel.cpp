/*
 * Shows the PREs as rows of toggles and sends the differences between those toggles and a stored
 * snapshot through the Connection. rebuildRows takes the snapshot (snapshotGroup and preList) and
 * has buildRow make one set of controls per entry, so one index addresses an entry, its membership
 * toggle, its model label and its protect toggle. SELECT ALL and APPLY first pass
 * checkConsoleUnchanged, which refuses to act on a stale snapshot. applyConnections then compares,
 * sends and rebuilds. The timer reads a fresh list but writes only the model labels, so pending
 * ticks survive it.
 */
#include "ConnectPanel.h"

#include "ui/help/FlyingHelp.h"
#include "ui/painting/KitColours.h"
#include "ui/painting/Painters.h"

#include <algorithm>
#include <array>

namespace zarvek::console
{
namespace
{
    const juce::Colour panelBackground { 0xff07131d };
    const juce::Colour frameColour = kit::copper;
    const juce::Colour textColour { 0xffeee4ce };
    const juce::Colour headerColour = kit::amber;
    const juce::Colour membershipTick = kit::displayCyan;
    const juce::Colour protectTick = kit::amber;
    const juce::Colour modelKeyColour = kit::displayCyan;

    constexpr float titleFontHeight = 22.0f, bodyFontHeight = 15.0f, headerFontHeight = 13.0f, modelKeyFontHeight = 16.0f;

    // Position is the model index, so the order must match the indices that the PRE entries carry.
    const std::array<const char*, 8> modelKeys { "12", "TR", "GR", "P1", "73", "25", "RED", "4K" };
    const juce::String noModelKey = juce::String::fromUTF8 ("\xe2\x80\x94"); // an em dash

    constexpr int shortIdDigits = 4;

    // Layout, in panel pixels.
    constexpr int margin = 18;
    constexpr int rowHeight = 32;
    constexpr int buttonHeight = 48;
    constexpr int membershipColumnRoom = 240; // what the model and protect columns take from a row
    // Both x values count back from the right edge of the rows container. At a container width of
    // 726 the model key spans 496 to 566 and the protect toggle 576 to 726, while the membership
    // toggle ends at 486.
    constexpr int modelKeyX = 230, modelKeyWidth = 70;
    constexpr int protectX = 150, protectWidth = 150;

    void setUpLabel (juce::Label& label, const juce::String& text, float fontHeight, juce::Colour colour)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (makeUiFont (uiFontSans, fontHeight, juce::Font::plain));
        label.setColour (juce::Label::textColourId, colour);
    }

    // The rows are indices into this very list, so they must come from the same snapshot; the ids
    // keep the order of the rows.
    std::vector<std::uint64_t> idsOf (const std::vector<PreEntry>& entries, const std::vector<std::size_t>& rows)
    {
        std::vector<std::uint64_t> ids;
        for (auto row : rows)
            ids.push_back (entries[row].instanceId);
        return ids;
    }
} // namespace

// Builds the fixed controls once; the rows come from rebuildRows at the end. The connection is
// held by reference and must outlive the panel. An empty isOwnerAlive counts as an owner that is
// alive, and the other two callbacks may be empty as well.
ConnectPanel::ConnectPanel (Connection& c, const juce::Image& plate, std::function<void()> connectionsSent,
                            std::function<bool()> ownerAlive, std::function<void()> modelLinkChanged)
    : connection (c),
      onConnectionsSent (std::move (connectionsSent)),
      isOwnerAlive (std::move (ownerAlive)),
      onModelLinkChanged (std::move (modelLinkChanged))
{
    setName ("Connect PREs");
    setUpLabel (titleLabel, "Connect PREs", titleFontHeight, textColour);
    setUpLabel (instructionLabel,
                "Tick to connect, untick to disconnect, then APPLY. Other consoles stay unchanged.\n"
                "MIX LINK shares load. MODEL LINK optionally shares model choices. Audio routing stays in your DAW.",
                bodyFontHeight, textColour);
    setUpLabel (resultLabel, {}, bodyFontHeight, textColour);
    for (auto* label : { &titleLabel, &instructionLabel, &resultLabel })
        addAndMakeVisible (label);

    modelLinkToggle.setName ("Console MODEL LINK");
    modelLinkToggle.setButtonText ("MODEL LINK");
    modelLinkToggle.setTooltip ("OFF: each PRE keeps its own model. ON: the next model-key click changes unprotected PREs "
                                "in this console. Switching ON changes no sound. A/B includes protected PREs too.");
    modelLinkToggle.setColour (juce::ToggleButton::textColourId, textColour);
    modelLinkToggle.setColour (juce::ToggleButton::tickColourId, membershipTick);
    addAndMakeVisible (modelLinkToggle);

    setUpLabel (connectionHeader, "PRE / CONNECTION", headerFontHeight, headerColour);
    setUpLabel (modelHeader, "MODEL", headerFontHeight, headerColour);
    setUpLabel (protectHeader, "PROTECT MODEL", headerFontHeight, headerColour);
    for (auto* label : { &connectionHeader, &modelHeader, &protectHeader })
        addAndMakeVisible (label);

    // The false leaves ownership with this panel: rowsContainer is a member, so the viewport must
    // not delete it.
    viewport.setViewedComponent (&rowsContainer, false);
    addAndMakeVisible (viewport);

    // The plate is captured by reference, which is enough because the lambda is used only inside
    // this constructor.
    const auto setUpButton = [this, &plate] (KeldraServiceButton& button, const char* text, const char* name)
    {
        button.plate = plate;
        button.setButtonText (text);
        button.setName (name);
        addAndMakeVisible (button);
    };
    setUpButton (closeButton, "CLOSE", "Close connections");
    closeButton.onClick = [this] { dismissBox(); };
    setUpButton (applyButton, "APPLY", "Apply PRE connections");
    applyButton.onClick = [this] { applyConnections(); };
    setUpButton (selectAllButton, "SELECT ALL", "Select all PREs");
    selectAllButton.setTooltip ("Select all available PREs for this BUS, then APPLY. PREs in other consoles stay unchanged. "
                                "CLOSE cancels the selection.");
    selectAllButton.onClick = [this] { selectAll(); };
    setUpButton (refreshButton, "REFRESH", "Refresh available PREs");
    refreshButton.onClick = [this] { rebuildRows (true); };

    // The size comes first: it runs resized() while there are no rows yet, so that rebuildRows
    // then lays its rows out at the final width. The timer starts last, when the rows it updates
    // exist.
    setSize (panelWidth, panelHeight);
    rebuildRows (true);
    startTimer (timerIntervalMs);
}

ConnectPanel::~ConnectPanel()
{
    stopTimer();
}

// Replaces the overlay; a null argument just removes the old one. The old overlay leaves the child
// list before it is destroyed, and the new one is added hidden.
void ConnectPanel::setHelpOverlay (std::unique_ptr<FlyingHelp> overlay)
{
    if (helpOverlay != nullptr)
        removeChildComponent (helpOverlay.get());
    helpOverlay = std::move (overlay);
    if (helpOverlay != nullptr)
        addChildComponent (*helpOverlay);
}

// Index 3 gives "P1"; -1 and 8 both fall outside the table and give the dash.
juce::String ConnectPanel::modelKeyFor (int modelIndex)
{
    return modelIndex >= 0 && modelIndex < (int) modelKeys.size() ? juce::String (modelKeys[(std::size_t) modelIndex])
                                                                   : noModelKey;
}

// The hexadecimal text is not padded, so 0x1a2b3c gives "2B3C" but an id of 15 gives just "F". Two
// PREs can share these digits; requests therefore use the full instanceId.
juce::String ConnectPanel::shortIdText (std::uint64_t instanceId)
{
    return juce::String::toHexString ((juce::int64) instanceId).getLastCharacters (shortIdDigits).toUpperCase();
}

// Group 0 means no console, so a BUS without one never qualifies, whatever the bus count says. The
// count is read anew at each call, while the group is that of the snapshot.
bool ConnectPanel::soleBusOfConsole()
{
    return snapshotGroup != 0 && connection.readCompareState().busCount == 1;
}

// Discards all pending ticks, since every row is made again from the directory. Pass false to keep
// the text that is already in the result line.
void ConnectPanel::rebuildRows (bool showHint)
{
    if (isOwnerAlive && ! isOwnerAlive())
        return;

    // The group must be read before the rows are built: buildRow and soleBusOfConsole both compare
    // against it.
    snapshotGroup = connection.currentGroup();
    preList = connection.listPreEntries();
    // The container only refers to the row controls; the three vectors own them. They are emptied
    // together with the container so that their indices stay in step with the new preList.
    rowsContainer.removeAllChildren();
    membershipToggles.clear();
    protectToggles.clear();
    modelKeyLabels.clear();

    const bool soleBus = soleBusOfConsole();
    modelLinkToggle.setToggleState (connection.modelLinkEnabled.load(), juce::dontSendNotification);
    modelLinkToggle.setEnabled (soleBus);

    for (const auto& entry : preList)
    {
        // The count includes the entry itself, so a unique name gives 1 and a name used by two
        // PREs gives 2, which adds the short id to both rows.
        const auto sameName = std::count_if (preList.begin(), preList.end(),
                                             [&entry] (const PreEntry& other) { return other.stripName == entry.stripName; });
        buildRow (entry, sameName >= 2);
    }

    // A row's toggle is enabled when its PRE is free or may leave this console. With none of
    // these, or without being the sole BUS, there is nothing SELECT ALL could do.
    const bool anySelectable = std::any_of (membershipToggles.begin(), membershipToggles.end(),
                                            [] (const auto& toggle) { return toggle->isEnabled(); });
    selectAllButton.setEnabled (soleBus && anySelectable);

    if (showHint)
        showResult (preList.empty() ? "No PREs found. Insert PRE, then REFRESH."
                                    : "Changes take effect with APPLY. CLOSE cancels this selection.");
    // A new row has no bounds yet, and the container's height depends on the row count, so the
    // layout must run again even though the panel's size is unchanged.
    resized();
}

// Appends one control to each of the three row vectors and must do so for every entry, as the
// other methods index them by the entry's place in preList.
void ConnectPanel::buildRow (const PreEntry& entry, bool nameIsShared)
{
    // A free PRE has group 0, and so has a BUS without a console. Testing free first keeps those
    // two zeros from matching and showing the PRE as connected.
    const bool free = entry.group == 0;
    const bool inThisConsole = ! free && entry.group == snapshotGroup;
    const bool mayLeave = inThisConsole && entry.acceptsDisconnect;

    juce::String suffix;
    if (inThisConsole)
        suffix = entry.acceptsDisconnect ? "  (connected)" : "  (connected; use PRE Options)";
    else if (! free)
        suffix = "  (another console)";

    const auto idText = shortIdText (entry.instanceId);
    juce::String tail;
    // The last case covers both a PRE in another console and one in this console that does not
    // accept a disconnect request; neither can be changed from here.
    if (free)
        tail = " / Tick and APPLY to connect.";
    else if (mayLeave)
        tail = " / Untick and APPLY to disconnect.";
    else
        tail = " / " + connection.consoleLabel (entry.group) + ". To change this assignment, choose a console in that PRE's Options.";

    auto membership = std::make_unique<juce::ToggleButton>();
    membership->setName ("PRE membership");
    membership->setButtonText (entry.stripName + (nameIsShared ? " [" + idText + "]" : juce::String()) + suffix);
    membership->setTooltip (entry.stripName + " / PRE " + idText + tail);
    membership->setToggleState (inThisConsole, juce::dontSendNotification);
    // A disabled toggle marks a row that cannot be changed from here: selectAll and
    // applyConnections both skip it.
    membership->setEnabled (free || mayLeave);
    membership->setColour (juce::ToggleButton::textColourId, textColour);
    membership->setColour (juce::ToggleButton::tickColourId, membershipTick);

    auto modelKey = std::make_unique<juce::Label>();
    modelKey->setName (entry.stripName + " current model");
    setUpLabel (*modelKey, modelKeyFor (entry.modelIndex), modelKeyFontHeight, modelKeyColour);

    auto protect = std::make_unique<juce::ToggleButton>();
    protect->setName (entry.stripName + " model protection");
    protect->setButtonText ("PROTECT");
    protect->setToggleState (entry.isProtected, juce::dontSendNotification);
    // Protection can be changed only for a PRE that is already in this console. A free PRE must
    // first be connected and appear in a rebuilt list.
    protect->setEnabled (inThisConsole && entry.hasModelLink);
    protect->setTooltip (entry.hasModelLink
                             ? "Protect this PRE from MODEL LINK. Its model keys change only this PRE. MIX LINK and console A/B "
                               "still include it. Untick to follow future model choices; APPLY saves the change."
                             : "Update this PRE to show its model and enable model protection.");
    protect->setColour (juce::ToggleButton::textColourId, textColour);
    protect->setColour (juce::ToggleButton::tickColourId, protectTick);

    rowsContainer.addAndMakeVisible (*modelKey);
    rowsContainer.addAndMakeVisible (*protect);
    rowsContainer.addAndMakeVisible (*membership);
    modelKeyLabels.push_back (std::move (modelKey));
    protectToggles.push_back (std::move (protect));
    membershipToggles.push_back (std::move (membership));
}

// Guards the actions that rely on the snapshot. A missing owner returns false without a message;
// the two other refusals explain themselves in the result line.
bool ConnectPanel::checkConsoleUnchanged()
{
    if (isOwnerAlive && ! isOwnerAlive())
        return false;

    if (connection.currentGroup() == snapshotGroup)
    {
        // The group still matches here, so the rows and the user's ticks are left alone even when
        // the BUS count forbids the action.
        if (soleBusOfConsole())
            return true;
        showResult ("Resolve the duplicate or missing BUS first.");
        return false;
    }

    // The order matters: rebuildRows writes its hint into the result line, and the message must
    // replace it.
    rebuildRows (true);
    showResult ("BUS console changed. Review the refreshed selection.");
    return false;
}

// Only sets ticks; nothing is sent before APPLY. It also ticks connected rows that the user had
// unticked, which cancels their pending disconnection.
void ConnectPanel::selectAll()
{
    if (! checkConsoleUnchanged())
        return;
    for (auto& toggle : membershipToggles)
        if (toggle->isEnabled())
            toggle->setToggleState (true, juce::dontSendNotification);
}

// Sends only what differs from the snapshot: memberships first, then MODEL LINK, then protection.
// The rows are rebuilt at the end, after the last use of the toggles and of preList.
void ConnectPanel::applyConnections()
{
    if (! checkConsoleUnchanged())
        return;

    // A ticked row with group 0 asks to connect, and an unticked row of this console asks to
    // disconnect. A ticked row of this console or an unticked free row is unchanged and goes into
    // neither list.
    std::vector<std::size_t> toConnect, toDisconnect;
    for (std::size_t i = 0; i < preList.size(); ++i)
    {
        const auto& toggle = *membershipToggles[i];
        if (! toggle.isEnabled())
            continue;
        if (preList[i].group == 0 && toggle.getToggleState())
            toConnect.push_back (i);
        else if (preList[i].group == snapshotGroup && ! toggle.getToggleState())
            toDisconnect.push_back (i);
    }

    const bool leadsConsole = connection.isBus() && snapshotGroup != 0;
    const int connected = leadsConsole && ! toConnect.empty() ? connection.requestConnections (snapshotGroup, idsOf (preList, toConnect)) : 0;
    const int disconnected = leadsConsole && ! toDisconnect.empty()
                                 ? connection.requestDisconnections (snapshotGroup, idsOf (preList, toDisconnect))
                                 : 0;

    // Counts the MODEL LINK switch and each accepted protection request together.
    int modelChanges = 0;
    const bool modelLink = modelLinkToggle.getToggleState();
    if (modelLink != connection.modelLinkEnabled.load() && connection.isBus())
    {
        bool applied = false;
        // The call reports through applied whether the switch took effect; only then is it counted
        // and the owner told.
        connection.setModelLinkEnabled (modelLink, applied);
        if (applied)
        {
            modelChanges = 1;
            if (onModelLinkChanged)
                onModelLinkChanged();
        }
    }

    // Unticked rows are skipped because their PRE is leaving the console or was never in it. For
    // the others a request goes out only when the toggle differs from the snapshot's isProtected.
    for (std::size_t i = 0; i < preList.size(); ++i)
    {
        const auto& protect = *protectToggles[i];
        if (! protect.isEnabled() || ! membershipToggles[i]->getToggleState() || protect.getToggleState() == preList[i].isProtected)
            continue;
        if (leadsConsole && connection.requestModelProtection (snapshotGroup, preList[i].instanceId, protect.getToggleState()))
            ++modelChanges;
    }

    // Runs for accepted connections only; disconnections and model changes alone do not trigger
    // it.
    if (connected > 0 && onConnectionsSent)
        onConnectionsSent();

    // Two connections, one disconnection and a MODEL LINK switch make 4.
    const int total = connected + disconnected + modelChanges;
    showResult (total < 1 ? juce::String ("No changes sent. Review the selection, or REFRESH and try again.")
                          : juce::String (total) + " changes sent. REFRESH to check the PREs.");
    // False keeps the result text just written. With nothing sent the box stays open, so that text
    // can be read.
    rebuildRows (false);
    if (total > 0)
        dismissBox();
}

// Updates labels in place and leaves preList and the toggles alone, so it cannot disturb a
// selection in progress.
void ConnectPanel::timerCallback()
{
    if (isOwnerAlive && ! isOwnerAlive())
    {
        // A lost owner is final, so there is no point in ticking on.
        stopTimer();
        return;
    }

    // Entries are matched by instanceId, since the fresh list may differ in length or order from
    // the snapshot. A PRE that has gone keeps its row and shows the dash.
    const auto fresh = connection.listPreEntries();
    for (std::size_t i = 0; i < preList.size(); ++i)
    {
        const auto found = std::find_if (fresh.begin(), fresh.end(),
                                         [&] (const PreEntry& e) { return e.instanceId == preList[i].instanceId; });
        modelKeyLabels[i]->setText (found != fresh.end() ? modelKeyFor (found->modelIndex) : noModelKey, juce::dontSendNotification);
    }
}

void ConnectPanel::paint (juce::Graphics& g)
{
    g.fillAll (panelBackground);
    g.setColour (frameColour);
    g.drawRect (getLocalBounds().toFloat(), 1.0f);
}

// Runs on a size change and after each rebuild. It needs the three row vectors to be as long as
// preList.
void ConnectPanel::resized()
{
    const int W = getWidth(), H = getHeight();

    titleLabel.setBounds (margin, 12, W - 162, 30);
    closeButton.setBounds (W - 126, 4, 108, buttonHeight);
    instructionLabel.setBounds (margin, 54, W - 2 * margin, 48);
    modelLinkToggle.setBounds (margin, 104, 180, 30);

    viewport.setBounds (margin, 168, W - 2 * margin, H - 264);
    const int rows = (int) preList.size();
    // The container is narrower than the viewport by one margin, which leaves room for the scroll
    // bar. At panel height 470 the viewport is 206 high: six rows (192) fit, while seven (224)
    // scroll.
    rowsContainer.setSize (viewport.getWidth() - margin, std::max (viewport.getHeight(), rowHeight * rows));
    const int cw = rowsContainer.getWidth();

    // The headers sit in the panel and the rows in the container, which starts one margin further
    // right. So the model header's cw - 212 is the rows' cw - 230 plus 18, and likewise 132 is 150
    // less 18.
    connectionHeader.setBounds (margin, 140, cw - membershipColumnRoom, 24);
    modelHeader.setBounds (cw - 212, 140, modelKeyWidth, 24);
    protectHeader.setBounds (cw - 132, 140, protectWidth, 24);

    for (int i = 0; i < rows; ++i)
    {
        const auto row = (std::size_t) i;
        membershipToggles[row]->setBounds (0, rowHeight * i, cw - membershipColumnRoom, rowHeight);
        modelKeyLabels[row]->setBounds (cw - modelKeyX, rowHeight * i, modelKeyWidth, rowHeight);
        protectToggles[row]->setBounds (cw - protectX, rowHeight * i, protectWidth, rowHeight);
    }

    refreshButton.setBounds (margin, H - 88, 108, buttonHeight);
    selectAllButton.setBounds (142, H - 88, 126, buttonHeight);
    applyButton.setBounds (W - 134, H - 88, 116, buttonHeight);
    resultLabel.setBounds (margin, H - 36, W - 2 * margin, 28);
}

void ConnectPanel::showResult (const juce::String& text)
{
    resultLabel.setText (text, juce::dontSendNotification);
}

// Does nothing when the panel is not inside a call-out box.
void ConnectPanel::dismissBox()
{
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}
} // namespace zarvek::console
