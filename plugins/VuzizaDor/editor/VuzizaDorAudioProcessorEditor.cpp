/*
 * Builds the editor and wires its controls to the processor. The constructor makes the options
 * page and compare strip first, then restores the stored colour set and size, loads pictures and
 * adds controls, and applies the size last. Changes made on the options page go out as parameter
 * writes, a flag or a console group on the processor. The compare strip's callbacks reach the
 * editor through safe pointers, because they can arrive after it has gone.
 */
#include "VuzizaDorAudioProcessorEditor.h"

#include "BusLookAndFeel.h"
#include "CompareStrip.h"
#include "EditorTexts.h"
#include "KitData.h"
#include "plugins/VuzizaDor/engine/parameters/ParameterIds.h"
#include "plugins/VuzizaDor/engine/plugin/VuzizaDorAudioProcessor.h"
#include "ui/options/ConsoleSelector.h"
#include "ui/options/KeldraOptions.h"

#include <VuzizaDorImages.h>
#include <ZarvekKitImages.h>

namespace zarvek
{
using namespace zarvek::bus;

VuzizaDorAudioProcessorEditor::VuzizaDorAudioProcessorEditor (VuzizaDorAudioProcessor& p, zarvek::UiClock clock)
    : KitEditor (p, std::move (clock), std::make_unique<BusLookAndFeel>(), settingsApplicationName, zarvek::bus::kitData::helpProfile(),
                 { p.followHelp, p.helpLanguage }),
      processor (p),
      presetManager (p.parameters)
{
    // JUCE then skips drawing whatever lies behind the editor, so paint() has to cover the whole
    // area.
    setOpaque (true);

    headerOverlays = { picture (VuzizaDorImages::optionsHeadercompact_png, VuzizaDorImages::optionsHeadercompact_pngSize),
                       picture (VuzizaDorImages::optionsHeaderstudio_png, VuzizaDorImages::optionsHeaderstudio_pngSize),
                       picture (VuzizaDorImages::optionsHeaderlarge_png, VuzizaDorImages::optionsHeaderlarge_pngSize) };

    optionsBackdrop = picture (VuzizaDorImages::optionsBaylarge_png, VuzizaDorImages::optionsBaylarge_pngSize);
    createOptionsPage();
    createCompareStrip();

    // Adds the page hidden, unlike the compare strip, which is made visible as it is added.
    addChildComponent (*optionsPage);
    optionsPage->setSelector (std::make_unique<zarvek::console::Selector> (
        processor.connection, true, [this] (std::uint64_t group)
        {
            // The group is set before the host is notified, so a host that reacts at once finds
            // the new choice.
            processor.setConsoleGroup (group);
            notifyHostOfStateChange();
        }));
    optionsPage->selector->setVisible (true);
    // JUCE calls resized() by itself only when the size changes, so the new selector has to be
    // laid out by hand.
    optionsPage->resized();

    // Only the editor's own S / X / XL choice sizes it.
    setResizable (false, false);

    setColourSet (settings.getInt (zarvek::EditorSettings::colourSetKey, 0), false);
    // A missing setting gives the middle size, and a stored value outside the three sizes is
    // pulled in: 7 becomes 2.
    requestedSizeIndex = juce::jlimit (0, 2, settings.getInt (zarvek::EditorSettings::interfaceSizeKey, 1));

    loadPictures();
    addKnobs();
    addCharacterButtons();
    addButtons();

    // Sizing a component makes JUCE call resized(), so the pictures and controls are created
    // before this step.
    setInterfaceSize (requestedSizeIndex, false);
    finishConstruction();
}

// Here, where the compare strip is a complete type.
VuzizaDorAudioProcessorEditor::~VuzizaDorAudioProcessorEditor() = default;

void VuzizaDorAudioProcessorEditor::createOptionsPage()
{
    optionsPage = std::make_unique<zarvek::KeldraOptions> (
        zarvek::bus::kitData::optionsLayout(), picture (ZarvekKitImages::serviceSwitch_png, ZarvekKitImages::serviceSwitch_pngSize));

    connectPreferences();
    optionsPage->onRealtimeQualityChanged = [this] (int index)
    {
        // The index is limited to 0..2 before the write, so -1 is stored as 0. The sync follows
        // the write so that it works from the new value.
        setParameterWithGesture (ids::realtimeQuality, (float) juce::jlimit (0, 2, index));
        syncOptionsPage();
    };
    optionsPage->onBounceQualityChanged = [this] (int index)
    {
        setParameterWithGesture (ids::bounceQuality, (float) index);
        syncOptionsPage();
    };
    optionsPage->onBreatheChanged = [this] (int index)
    {
        setParameterWithGesture (ids::breathe, (float) index);
        // Runs a tick at once, so the change need not wait for the next timer interval.
        timerCallback();
    };

    auto& page = *optionsPage;
    // The order must match texts::optionsKnobs, because the loop reads both with the same index:
    // slot 0 pairs preDriveKnob with row 0. A fifth slot needs a fifth row there and a larger
    // array size here.
    const std::array<std::pair<juce::Slider*, zarvek::KeldraOptions::KnobAttachment*>, 4> knobSlots { {
        { &page.preDriveKnob, &page.preDriveAttachment },
        { &page.preAliveKnob, &page.preAliveAttachment },
        { &page.busAliveKnob, &page.busAliveAttachment },
        { &page.sweetAmountKnob, &page.sweetAmountAttachment },
    } };
    for (std::size_t i = 0; i < knobSlots.size(); ++i)
    {
        const auto& row = texts::optionsKnobs[i];
        zarvek::setUpOptionsKnob (page, processor.parameters, *knobSlots[i].first, row.caption, row.parameterId, row.suffix,
                                  row.tooltip, *knobSlots[i].second);
    }
    page.resized();

    // Only raises a flag for the processor; nothing is reset in this callback itself.
    page.onResetMeters = [this] { processor.meterResetRequested = true; };
    page.onClose = [this] { toggleOptions(); };
}

void VuzizaDorAudioProcessorEditor::createCompareStrip()
{
    // The strip's callbacks may come from a connect panel that outlives this editor.
    juce::Component::SafePointer<VuzizaDorAudioProcessorEditor> forConnections (this), forState (this);
    compareStrip = std::make_unique<zarvek::console::CompareStrip> (
        processor.connection, picture (ZarvekKitImages::serviceSwitch_png, ZarvekKitImages::serviceSwitch_pngSize),
        [forConnections]
        {
            // The safe pointer turns null when the editor is deleted, so a late callback does
            // nothing. Capturing this instead would leave it dangling.
            if (auto* editor = forConnections.getComponent())
                editor->setParameterWithGesture (ids::mixLink, 1.0f);
        },
        [forState]
        {
            if (auto* editor = forState.getComponent())
                editor->notifyHostOfStateChange();
        });
    addAndMakeVisible (*compareStrip);
}

void VuzizaDorAudioProcessorEditor::loadPictures()
{
    // Ordered from the smallest surface to the largest, as in headerOverlays, so the same size
    // index fits both arrays.
    mainSurfaces = { picture (VuzizaDorImages::surfacecompact_png, VuzizaDorImages::surfacecompact_pngSize),
                     picture (VuzizaDorImages::surfacestudio_png, VuzizaDorImages::surfacestudio_pngSize),
                     picture (VuzizaDorImages::surfacelarge_png, VuzizaDorImages::surfacelarge_pngSize) };
}
} // namespace zarvek
