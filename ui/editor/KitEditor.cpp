/*
 * Builds and runs what the editors have in common. The constructor sets up the look, the pictures
 * and the help overlay; the derived editor then adds its own children and calls finishConstruction
 * last. After that, size and colour choices go through setters that apply them and store them only
 * when asked. The options page pointer starts out null, yet help(), connectPreferences and
 * setColourSet dereference it, so the derived editor must fill it before any of them runs.
 */
#include "ui/editor/KitEditor.h"

#include "ui/options/EditorPreferences.h"
#include "ui/help/FlyingHelp.h"
#include "ui/options/KeldraOptions.h"
#include "ui/menus/KeldraProductMenu.h"
#include "ui/menus/KeldraSavePresetDialog.h"
#include "ui/KeyboardFocusGuard.h"
#include "ui/painting/KitColours.h"
#include "ui/WarningBox.h"

#include <ZarvekKitImages.h>

namespace zarvek
{
namespace
{
const juce::Colour menuBackground { 0xff0c0e0e };
constexpr float menuHighlightAlpha = 0.18f;

constexpr const char* saveFailedTitle = "Preset could not be saved";
} // namespace

KitEditor::KitEditor (juce::AudioProcessor& p, UiClock clock, std::unique_ptr<juce::LookAndFeel> look,
                      const char* settingsApplicationName, const help::Profile& helpProfile,
                      ProcessorHelpState processorHelpState)
    : AudioProcessorEditor (p),
      lookAndFeel (std::move (look)),
      now (std::move (clock)),
      gainMatchLamp (now),
      signatureBreath (now),
      settings (settingsApplicationName),
      helpState (processorHelpState)
{
    // The look must not be null, as it is dereferenced right away.
    setLookAndFeel (lookAndFeel.get());
    lookAndFeel->setColour (juce::PopupMenu::backgroundColourId, menuBackground);
    lookAndFeel->setColour (juce::PopupMenu::textColourId, kit::ivory);
    lookAndFeel->setColour (juce::PopupMenu::highlightedBackgroundColourId, kit::displayCyan.withAlpha (menuHighlightAlpha));
    lookAndFeel->setColour (juce::PopupMenu::highlightedTextColourId, kit::displayCyan);

    ledImages = { picture (ZarvekKitImages::meterledoff_png, ZarvekKitImages::meterledoff_pngSize),
                  picture (ZarvekKitImages::meterledgreen_png, ZarvekKitImages::meterledgreen_pngSize),
                  picture (ZarvekKitImages::meterledamber_png, ZarvekKitImages::meterledamber_pngSize),
                  picture (ZarvekKitImages::meterledred_png, ZarvekKitImages::meterledred_pngSize) };
    signatureBreath.setImage (
        picture (ZarvekKitImages::Viririvarar_LogoEPSRender_png, ZarvekKitImages::Viririvarar_LogoEPSRender_pngSize));

    flyingHelp = std::make_unique<FlyingHelp> (*this, helpProfile, now);
    addChildComponent (*flyingHelp);
}

juce::Image KitEditor::picture (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

KitEditor::~KitEditor()
{
    // The timer stops first so that no tick meets a half-destroyed editor. The guard goes while
    // the editor is still whole, because its destructor removes its listeners from the editor and
    // hands back the focus. The look is detached before the member that owns it is destroyed.
    stopTimer();
    savePresetDialog.reset();
    focusGuard.reset();
    setLookAndFeel (nullptr);
}

// The guard switches off keyboard focus on the children present when it is made; one added later
// would keep its own setting.
void KitEditor::finishConstruction()
{
    help().connect ([this] { notifyHostOfStateChange(); }, [this] { closeOptionsPage(); });
    focusGuard = std::make_unique<KeldraTextInput> (*this);
    startTimer (timerIntervalMs);
}

void KitEditor::connectPreferences()
{
    optionsPage->onWindowSizeChosen = [this] (int index)
    {
        setInterfaceSize (index, true);
        syncOptionsPage();
    };
    optionsPage->onColourSetChanged = [this] (int index) { setColourSet (index, true); };
}

void KitEditor::setInterfaceSize (int index, bool store)
{
    // The request and the size that fits are kept apart. Asking for 2 where only 1 fits gives a
    // sizeIndex of 1, but 2 is what gets stored. An index out of range is clamped, so 7 becomes 2.
    requestedSizeIndex = juce::jlimit (0, 2, index);
    sizeIndex = fitWindowSize (*this, requestedSizeIndex, fittedWindowSize);
    if (store)
        settings.setInt (EditorSettings::interfaceSizeKey, requestedSizeIndex);
}

void KitEditor::followDisplaySize()
{
    // Passes on the original request rather than sizeIndex, so a window that had to shrink can
    // grow back on a larger display. The request is unchanged, so nothing is stored.
    if (displayRoomChanged (*this, fittedWindowSize))
        setInterfaceSize (requestedSizeIndex, false);
}

void KitEditor::setColourSet (int index, bool store)
{
    chooseColourSet (metalTint, optionsPage->colourSetBox, settings, index, store);
    repaint();
}

void KitEditor::notifyHostOfStateChange()
{
    // Reports a change outside the parameters, which the host would not otherwise learn of.
    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
}

EditorHelp KitEditor::help()
{
    return { *this, *flyingHelp, *optionsPage, helpButton, helpState.followHelp, helpState.helpLanguage };
}

void KitEditor::syncHelpState()
{
    help().sync();
}

void KitEditor::openSavePresetDialog (const juce::String& kind, std::function<juce::String (const juce::String& name)> save)
{
    // The new dialog replaces and destroys an earlier one.
    savePresetDialog = std::make_unique<KeldraSavePresetDialog> (*this, kind, [this, save = std::move (save)] (const juce::String& name)
    {
        if (const auto message = save (name); message.isNotEmpty())
            showWarningBox (saveFailedTitle, message, this);
    });
    savePresetDialog->open();
}

void KitEditor::showProductMenuAfterClick()
{
    // The language is read when the menu opens, not when the click arrives.
    openAfterClick (*this, [this] { KeldraProductMenu::show (*this, productButton, processor, flyingHelp->getLanguage()); });
}

void KitEditor::toggleHelpOverlay()
{
    flyingHelp->setActive (! flyingHelp->isActive(), true);
}

bool KitEditor::keyPressed (const juce::KeyPress& key)
{
    // The help overlay never holds the keyboard: its Escape comes through here, before the page's.
    if ((flyingHelp->isActive() || flyingHelp->isTouring()) && flyingHelp->keyPressed (key))
        return true;

    // Escape with Shift, Ctrl or Alt, or with the page closed, is reported as unhandled and can
    // travel on to the parent.
    const auto modifiers = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! modifiers.isShiftDown() && ! modifiers.isCtrlDown()
        && ! modifiers.isAltDown() && optionsPageOpen)
    {
        closeOptionsPage();
        return true;
    }
    return false;
}
} // namespace zarvek
