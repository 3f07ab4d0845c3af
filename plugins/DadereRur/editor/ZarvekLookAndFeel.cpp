/*
 * Prepares what the editor's drawing methods share: the constructor sets the default colours and
 * fills the image members once, so painting does no decoding or keying of its own. Images that
 * fail to load stay invalid, which the slider drawing tests before using them. The remaining
 * methods supply menu flags, typefaces and a button's key.
 */
#include "ZarvekLookAndFeel.h"

#include "Palette.h"
#include "PictureProcessing.h"
#include "ui/painting/KitFonts.h"
#include "ui/painting/MenuWindows.h"

#include <DadereRurImages.h>
#include <ZarvekKitImages.h>

namespace zarvek
{
// An embedded picture by its symbol: data pointer and byte size.
#define ZARVEK_PICTURE(space, symbol) zarvek::pre::embeddedPicture (space::symbol, space::symbol##Size)

namespace
{
/** The INPUT and OUTPUT value plate: the housing's window without its frame. */
const juce::Rectangle<int> valuePlateRegion { 18, 31, 289, 79 };
} // namespace

DadereRurAudioProcessorEditor::ZarvekLookAndFeel::ZarvekLookAndFeel()
{
    using namespace zarvek::pre;
    using namespace zarvek::pre::palette;

    // Defaults for components using this look and feel; a colour set on a component itself still
    // wins.
    setColour (juce::Slider::textBoxTextColourId, ivory);
    setColour (juce::Slider::textBoxBackgroundColourId, panelBlack.brighter (0.035f));
    setColour (juce::Slider::textBoxOutlineColourId, steelGrey.withAlpha (0.44f));
    setColour (juce::ComboBox::backgroundColourId, panelBlack.brighter (0.045f));
    setColour (juce::ComboBox::textColourId, panelBlack);
    setColour (juce::ComboBox::outlineColourId, steelGrey.withAlpha (0.64f));
    setColour (juce::ComboBox::arrowColourId, displayCyan);

    // The ring artwork has no alpha channel: its green ground is keyed out once, on a copy.
    if (const auto ring = ZARVEK_PICTURE (DadereRurImages, DadereRurKnobRingDesign4Chromav1_png); ring.isValid())
        knobRingImage = chromaKeyed (ring);

    // The order is that of pictureKnobIndex: INPUT, OUTPUT, HEADROOM, TEXTURE. The fixed pictures
    // below must keep it too, or a knob would turn another knob's pointer.
    knobPointerImages = { ZARVEK_PICTURE (ZarvekKitImages, mainKnobPointer_png),
                          ZARVEK_PICTURE (DadereRurImages, outputKnobPointer_png),
                          ZARVEK_PICTURE (DadereRurImages, headroomKnobPointer_png),
                          ZARVEK_PICTURE (DadereRurImages, textureKnobPointer_png) };
    // Generated in code and kept, so each vector knob reuses the same grain.
    grainImage = makeGrainImage();
    knobFixedImages = { ZARVEK_PICTURE (ZarvekKitImages, mainKnobFixed_png),
                        ZARVEK_PICTURE (DadereRurImages, outputKnobFixed_png),
                        ZARVEK_PICTURE (DadereRurImages, headroomKnobFixed_png),
                        ZARVEK_PICTURE (DadereRurImages, textureKnobFixed_png) };

    lowCutCapImage = ZARVEK_PICTURE (DadereRurImages, lowCutSliderCap_png);
    mixCapImage = ZARVEK_PICTURE (DadereRurImages, mixSliderCap_png);
    lowCutTrackImage = ZARVEK_PICTURE (DadereRurImages, lowCutTrack_png);
    mixTrackImage = ZARVEK_PICTURE (DadereRurImages, mixTrack_png);
    // A clipped JUCE image still refers to the pixels of the whole picture; createCopy gives the
    // plate its own, so it does not hold on to the full housing. The region spans x 18 to 307 and
    // y 31 to 110, so it has to be adjusted if the housing artwork changes size.
    if (const auto housing = ZARVEK_PICTURE (ZarvekKitImages, valueHousing_png); housing.isValid())
        valuePlateImage = housing.getClippedImage (valuePlateRegion).createCopy();

    // Off comes first and on second, so the state can serve as the index; the slope pairs follow
    // the same order.
    lowCutPowerImages = { ZARVEK_PICTURE (DadereRurImages, lowCutPoweroff_png),
                          ZARVEK_PICTURE (DadereRurImages, lowCutPoweron_png) };
    slopeImages = { { { ZARVEK_PICTURE (DadereRurImages, lowCutSlope6off_png), ZARVEK_PICTURE (DadereRurImages, lowCutSlope6on_png) },
                      { ZARVEK_PICTURE (DadereRurImages, lowCutSlope12off_png), ZARVEK_PICTURE (DadereRurImages, lowCutSlope12on_png) },
                      { ZARVEK_PICTURE (DadereRurImages, lowCutSlopeBesseloff_png),
                        ZARVEK_PICTURE (DadereRurImages, lowCutSlopeBesselon_png) } } };

    // This list and the next run in parallel: a given position must name the same model in both,
    // otherwise switching a button on would show a different model's picture.
    preampOffImages = { ZARVEK_PICTURE (DadereRurImages, model12off_png), ZARVEK_PICTURE (DadereRurImages, modeltroff_png),
                        ZARVEK_PICTURE (DadereRurImages, modelgroff_png), ZARVEK_PICTURE (DadereRurImages, modelp1off_png),
                        ZARVEK_PICTURE (DadereRurImages, model73off_png), ZARVEK_PICTURE (DadereRurImages, model25off_png),
                        ZARVEK_PICTURE (DadereRurImages, modelredoff_png), ZARVEK_PICTURE (DadereRurImages, model4koff_png) };
    preampOnImages = { ZARVEK_PICTURE (DadereRurImages, model12on_png), ZARVEK_PICTURE (DadereRurImages, modeltron_png),
                       ZARVEK_PICTURE (DadereRurImages, modelgron_png), ZARVEK_PICTURE (DadereRurImages, modelp1on_png),
                       ZARVEK_PICTURE (DadereRurImages, model73on_png), ZARVEK_PICTURE (DadereRurImages, model25on_png),
                       ZARVEK_PICTURE (DadereRurImages, modelredon_png), ZARVEK_PICTURE (DadereRurImages, model4kon_png) };
}

#undef ZARVEK_PICTURE

DadereRurAudioProcessorEditor::ZarvekLookAndFeel::~ZarvekLookAndFeel() = default;

// Replaces the stock JUCE flags for popup menu windows instead of adding to them.
int DadereRurAudioProcessorEditor::ZarvekLookAndFeel::getMenuWindowFlags()
{
    return menuWindowFlags;
}

juce::Typeface::Ptr DadereRurAudioProcessorEditor::ZarvekLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // The bundled fonts are asked first; a font they do not cover gets the typeface JUCE would
    // normally choose.
    if (auto bundled = zarvek::kitTypefaceFor (font))
        return bundled;
    return LookAndFeel_V4::getTypefaceForFont (font);
}

// Prefers the component name and falls back to the visible text, so a named button keeps its key
// when its text changes. The key is empty if both are empty, and two unnamed buttons with equal
// text share one.
juce::String DadereRurAudioProcessorEditor::ZarvekLookAndFeel::keyOf (const juce::Button& button)
{
    return button.getName().isNotEmpty() ? button.getName() : button.getButtonText();
}
} // namespace zarvek
