/*
 * Runs the editor's strip for connecting PREs and for switching the console between ORIGINAL and
 * PROCESSED. refreshStatus takes a new snapshot from the connection and sets the texts, colours
 * and enabled buttons from it, so the strip shows a change only after such a refresh. A click on
 * A/B sends a request through the connection and then refreshes again. CONNECT opens a panel in a
 * call-out box that lives apart from the strip, so both sides watch each other through guarded
 * pointers.
 */
#include "CompareStrip.h"

#include "ConnectPanel.h"
#include "KitData.h"
#include "ui/help/FlyingHelp.h"
#include "ui/KeyboardFocusGuard.h"
#include "ui/painting/KitColours.h"
#include "ui/painting/Painters.h"
#include "ui/options/WindowSize.h"

namespace zarvek::console
{
namespace
{
    const juce::Colour processedColour = kit::displayCyan;
    const juce::Colour originalColour = kit::amber;
    const juce::Colour unavailableColour { 0xffa3a7a8 };
    const juce::Colour statusColour = kit::displayCyan;

    constexpr float stateFontHeight = 14.0f;

    const juce::Identifier helpActiveProperty { "zarvekHelpActive" };
    const juce::Identifier helpLanguageProperty { "zarvekHelpLanguage" };

    constexpr auto compareTooltip =
        "A/B switches this console's connected PREs and BUS together between ORIGINAL and PROCESSED. Click the same "
        "button again to return. ORIGINAL uses latency-aligned dry paths; settings and individual bypass stay unchanged. "
        "Other DAW effects remain active. Wait for PRE acknowledgements.";

    constexpr int requestProcessed = 0, requestOriginal = 1;

    /** The first component at or above the start that carries the editor's help state. */
    juce::Component* helpStateHolder (juce::Component* start)
    {
        for (auto* c = start; c != nullptr; c = c->getParentComponent())
            if (c->getProperties().contains (helpActiveProperty))
                return c;
        return nullptr;
    }
} // namespace

CompareStrip::CompareStrip (Connection& c, const juce::Image& plateImage, std::function<void()> connectionsSent,
                            std::function<void()> stateChanged)
    : connection (c), plate (plateImage), onConnectionsSent (std::move (connectionsSent)), onStateChanged (std::move (stateChanged))
{
    // A layer over the whole editor: only its buttons take clicks.
    setInterceptsMouseClicks (false, true);

    for (auto* button : { &connectButton, &compareButton })
    {
        button->plate = plate;
        addAndMakeVisible (button);
    }

    connectButton.setButtonText ("CONNECT");
    connectButton.setName ("Connect PREs");
    connectButton.setTooltip ("Connect or disconnect PREs here: tick or untick, then APPLY.");
    connectButton.onClick = [this]
    {
        // The panel opens once the click is over, so the keyboard hand-back the click starts cannot close it.
        juce::MessageManager::callAsync ([strip = juce::Component::SafePointer<CompareStrip> (this)]
        {
            // The strip may be deleted between the click and this callback; the guarded pointer is
            // then null and no panel opens.
            if (strip != nullptr)
                strip->openConnectPanel();
        });
    };

    compareButton.setButtonText ("A/B");
    compareButton.setName ("Console A/B");
    compareButton.onClick = [this] { toggleCompare(); };

    stateLabel.setJustificationType (juce::Justification::centred);
    stateLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (stateLabel);

    statusLabel.setInterceptsMouseClicks (false, false);
    statusLabel.setJustificationType (juce::Justification::centred);
    statusLabel.setColour (juce::Label::textColourId, statusColour);
    addAndMakeVisible (statusLabel);

    refreshStatus();
}

CompareStrip::~CompareStrip()
{
    // The box is not a child of the strip and would outlive it, with a panel that was given the
    // strip's connection. It is hidden first because dismiss only posts the closing, which happens
    // later on the message loop.
    if (auto* box = connectBox.getComponent())
    {
        box->setVisible (false);
        box->dismiss();
    }
}

CompareStatus CompareStrip::readStatus()
{
    const auto compare = connection.readCompareState();
    const auto counts = connection.countConsolePres();

    CompareStatus status;
    status.group = connection.currentGroup();
    // A membership of a BUS whose link did not open all through lists no PRE and connects none.
    status.membershipAvailable = connection.isConsoleAvailable() && connection.isLinkOpen();
    // Only a BUS needs a tone slot, so any other connection passes this check.
    status.toneOk = ! connection.isBus() || connection.getToneChannel().hasClaimedSlot();
    status.liveBusCount = compare.busCount;
    status.originalRequested = compare.original;
    status.total = counts.total;
    status.alive = counts.alive;
    status.acknowledged = counts.acknowledged;
    return status;
}

void CompareStrip::refreshStatus()
{
    const auto status = readStatus();
    const bool usable = status.usable();

    connectButton.setEnabled (usable);
    compareButton.setEnabled (usable);
    // A lit button means PROCESSED; it goes dark for ORIGINAL and whenever the console is
    // unusable. With a notification, JUCE would treat the change as a click and run toggleCompare.
    compareButton.setToggleState (usable && ! status.originalRequested, juce::dontSendNotification);

    const auto state = compareStateText (status);
    stateLabel.setText (state, juce::dontSendNotification);
    stateLabel.setColour (juce::Label::textColourId,
                          ! usable ? unavailableColour : (status.originalRequested ? originalColour : processedColour));

    compareButton.setTitle (compareButtonTitle (status));
    compareButton.setTooltip (compareTooltip);

    statusLabel.setText (compareStatusText (status), juce::dontSendNotification);
    statusLabel.setTooltip (compareStatusTooltip (status));
}

void CompareStrip::toggleCompare()
{
    // Brings the button up to date first, so a console that became unusable since the last refresh
    // gets no request. The request is then the opposite of the state read from the connection, not
    // of the button's own toggle state. The closing refresh shows what the connection reports
    // afterwards.
    refreshStatus();
    if (compareButton.isEnabled())
        connection.requestCompareState (connection.readCompareState().original ? requestProcessed : requestOriginal);
    refreshStatus();
}

void CompareStrip::openConnectPanel()
{
    // The panel can outlast the strip and asks through this pointer whether the strip still
    // exists.
    juce::Component::SafePointer<CompareStrip> self (this);
    auto panel = std::make_unique<ConnectPanel> (
        connection, plate, onConnectionsSent, [self] { return self != nullptr; }, onStateChanged);

    // Help state is looked up from the parent upwards. If no component there carries it, the panel
    // opens without a help overlay.
    if (auto* holder = helpStateHolder (getParentComponent()))
    {
        // The overlay is built on the panel and then handed over to it, so it has to be made
        // before the panel itself is moved into the box.
        auto overlay = std::make_unique<FlyingHelp> (*panel, bus::kitData::helpProfile());
        overlay->setLanguage ((int) holder->getProperties()[helpLanguageProperty], false);
        overlay->setActive ((bool) holder->getProperties()[helpActiveProperty], false);
        panel->setHelpOverlay (std::move (overlay));
    }

    // The box's window keeps the keyboard while it is open: on Linux the box
    // closes itself as soon as no window of the process has it.
    KeldraTextInput::holdKeyboardForPopup (*this);
    // JUCE takes over the panel and deletes the box after it is dismissed, so connectBox only
    // observes it. With no parent given the box opens on the desktop, which is why the button's
    // area is in screen coordinates.
    connectBox = &juce::CallOutBox::launchAsynchronously (std::move (panel), connectButton.getScreenBounds(), nullptr);
}

void CompareStrip::resized()
{
    // Design units times width over 1056, in that order: exact wherever the result can be.
    const double width = getWidth();
    const auto place = [width] (juce::Component& c, double x, double y, double w, double h)
    {
        // Each number is scaled and rounded by itself. At 1408 wide the CONNECT button's 354.75,
        // 96, 99 and 51 become 473, 128, 132 and 68.
        const auto scaled = [width] (double design) { return juce::roundToInt (design * width / designWidth); };
        c.setBounds (scaled (x), scaled (y), scaled (w), scaled (h));
    };

    place (connectButton, 354.75, 96.0, 99.0, 51.0);
    place (compareButton, 478.5, 96.0, 99.0, 51.0);
    place (stateLabel, 602.25, 104.25, 99.0, 34.5);
    place (statusLabel, 305.0, 388.0, 446.0, 19.0);

    // The font has to be set again at each new size, since it follows the width: 14 at 1056 and
    // about 18.7 at 1408.
    stateLabel.setFont (makeUiFont (uiFontSans, stateFontHeight * designScale (getWidth()), juce::Font::bold));
}
} // namespace zarvek::console
