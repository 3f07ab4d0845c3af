// The BUS look-and-feel: what it draws for each kind of control, and where.

#include "EditorFixture.h"
#include "plugins/VuzizaDor/editor/BusLookAndFeel.h"

namespace
{
using Look = zarvek::VuzizaDorAudioProcessorEditor::BusLookAndFeel;

/** A control painted on its own through the look into a transparent picture. */
template <typename Paint>
juce::Image painted (int width, int height, Paint&& paint)
{
    // The last argument clears the picture to transparent. The tests rely on it: a pixel with any
    // alpha was drawn by the look.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

// Looks at alpha alone, so something drawn fully transparent counts as nothing.
bool isEmpty (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

class BusLook : public testing::Test
{
protected:
    // Builds a 130 x 44 button in a parent of the smallest window size. The look is called
    // directly and never set on the button, so nothing refers to it when the members are
    // destroyed.
    BusLook()
    {
        parent.setSize (1056, 510);
        parent.addChildComponent (button);
        button.setSize (130, 44);
    }

    juce::Image paintButton (const juce::String& name, bool on, bool highlighted, bool down)
    {
        // The look chooses what to draw by the component's name, so the name must be set before
        // painting. One button can thus play every key.
        button.setName (name);
        return painted (130, 44, [&] (juce::Graphics& g) { look.paintBusButton (g, button, on, highlighted, down); });
    }

    Look look;
    juce::Component parent;
    juce::TextButton button { "TEXT" };
};

TEST_F (BusLook, ButtonsWithoutAPaintedStateDrawNothingAndNoButtonDrawsItsText)
{
    // All three states are on, so no combination of lit, hovered and pressed can be blamed for the
    // empty picture.
    EXPECT_TRUE (isEmpty (paintButton ("SCOREBOARD RESET", true, true, true)));
    EXPECT_TRUE (isEmpty (paintButton ("CHARACTER", false, true, true))); // unlit keys are the picture's
    // The button's text is "TEXT", not empty, so an empty picture shows that the look leaves the
    // text out.
    EXPECT_TRUE (isEmpty (painted (130, 44, [&] (juce::Graphics& g) { look.drawButtonText (g, button, false, false); })));
}

TEST_F (BusLook, ALitKeyGetsItsBarAlongTheTopEdge)
{
    // In a 130 x 44 button the bar is 0.32 x 130 = 41.6 wide, from x 44.2 to 85.8. Since 0.055 x
    // 44 = 2.42 is below the minimum, it is 3 high, from y 2 to 5. Pixel (65, 3) lies well inside
    // and (10, 3) well outside, so soft edges don't matter.
    const auto image = paintButton ("SWEET", true, false, false);
    const auto bar = image.getPixelAt (65, 3); // centred, from y 2, max (0.055 h, 3) high
    EXPECT_EQ (bar.getAlpha(), 224);
    EXPECT_NEAR (bar.getRed(), 0x4a, 3); // stored premultiplied
    EXPECT_NEAR (bar.getGreen(), 0xde, 3);
    EXPECT_EQ (image.getPixelAt (10, 3).getAlpha(), 0); // the bar is 0.32 of the width
}

TEST_F (BusLook, TheMeterViewIndicatorIsDimAtRestAndBrightWhileHeld)
{
    // At (0.105 w, 0.5 h - 0.085 h), 0.055 w x 0.17 h.
    const auto alphaAtIndicator = [] (const juce::Image& image) { return image.getPixelAt (17, 22).getAlpha(); };
    // With 130 x 44 the indicator spans x 13.65 to 20.8 and y 18.26 to 25.74, so pixel (17, 22) is
    // fully covered and its alpha is that of the fill: about 0.14 of 255 at rest and 0.9 while
    // held.
    EXPECT_EQ (alphaAtIndicator (paintButton ("METER VIEW", false, false, false)), 36);
    EXPECT_EQ (alphaAtIndicator (paintButton ("METER VIEW", false, false, true)), 230);
}

TEST_F (BusLook, AHeaderButtonNamedHeaderAloneGetsItsLampAndNoCaption)
{
    // Replaces the fixture's size. paintButton() is not used, since its picture is fixed at 130 x
    // 44.
    button.setSize (99, 51);
    button.setName ("HEADER");
    const auto image = painted (99, 51, [&] (juce::Graphics& g) { look.paintBusButton (g, button, true, false, false); });

    // The lamp window: (0.2 + 0.0163) w, (0.444 + 0.0035) h, 0.0575 w x 0.112 h.
    const auto lamp = image.getPixelAt (24, 25);
    EXPECT_NEAR (lamp.getRed(), 135, 2);
    EXPECT_NEAR (lamp.getGreen(), 233, 2);
    // Nothing where a caption would be.
    for (int x = 40; x < 80; ++x)
        EXPECT_EQ (image.getPixelAt (x, 25).getAlpha(), 0) << x;
}

TEST (BusLookKnobs, OptionsKnobsKeepTheDefaultLayoutAndTurnAboutTheirOwnCentre)
{
    Look look;
    juce::Component parent;
    parent.setSize (1408, 680);
    juce::Slider knob;
    knob.setName ("PRE ALIVE");
    parent.addAndMakeVisible (knob);
    knob.setBounds (100, 100, 90, 120);
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, true, 80, 20);

    // The qualified call skips the look's own override and gives the stock JUCE layout to compare
    // with.
    EXPECT_EQ (look.getSliderLayout (knob).sliderBounds, look.juce::LookAndFeel_V4::getSliderLayout (knob).sliderBounds);
    // The area passed is the knob less its 20 high text box, 90 x 100, and the centre is simply
    // the middle of it.
    EXPECT_EQ (Look::knobCentre (knob, { 0.0f, 0.0f, 90.0f, 100.0f }), juce::Point<float> (45.0f, 50.0f));
}

TEST (BusLookKnobs, MainKnobsTurnAboutTheirDesignCentreWhateverTheirBounds)
{
    juce::Component parent;
    parent.setSize (1408, 680);
    juce::Slider knob;
    knob.setName ("GLUE");
    parent.addAndMakeVisible (knob);
    knob.setBounds (834, 253, 142, 172);

    // (678.9459, 242.5486) x 4 / 3, less the knob's position.
    const auto centre = Look::knobCentre (knob, knob.getLocalBounds().toFloat());
    EXPECT_NEAR (centre.x, 678.9459f * 4.0f / 3.0f - 834.0f, 1.0e-3f);
    EXPECT_NEAR (centre.y, 242.5486f * 4.0f / 3.0f - 253.0f, 1.0e-3f);

    knob.setName ("ANY OTHER"); // a main knob of another name is OUTPUT
    // An empty area is enough, as a main knob's centre does not depend on it. The bounds are still
    // those given for GLUE, so x comes out near 404.9, far beyond the knob's width of 142.
    EXPECT_NEAR (Look::knobCentre (knob, {}).x, 929.1807f * 4.0f / 3.0f - 834.0f, 1.0e-3f);
}

TEST (BusLookKnobs, WithoutTheBodyPictureNoKnobIsDrawn)
{
    Look look;
    // A default-constructed Image is null. Without it the look must draw nothing at all, not even
    // a pointer or arc on an empty ground.
    look.knobBodyImage = {};
    juce::Slider knob;
    knob.setName ("IRON");
    knob.setSize (124, 122);
    const auto image = painted (124, 122, [&] (juce::Graphics& g)
                                { look.drawRotarySlider (g, 0, 0, 124, 122, 0.5f, 3.9f, 8.6f, knob); });
    EXPECT_TRUE (isEmpty (image));
}

using BusEditorLook = zarvek::test::BusEditorTest;

TEST_F (BusEditorLook, AZeroKnobHeightLeavesTheKnobAreaEmptyButPlacesTheValuePlate)
{
    auto& knob = slider ("CONSOLE LOAD");
    // The layout is asked for directly afterwards, so the property must be read at each layout and
    // not remembered from the first.
    knob.getProperties().set ("zarvekKnobHeight", 0);
    const auto layout = knob.getLookAndFeel().getSliderLayout (knob);
    EXPECT_TRUE (layout.sliderBounds.isEmpty());
    // At 1408 x 680 the plate's centre sits at design y 310 x 4 / 3.
    EXPECT_NEAR (layout.textBoxBounds.toFloat().getCentreY() + (float) knob.getY(), 310.0f * 4.0f / 3.0f, 1.0f);
}

TEST_F (BusEditorLook, TheValueBoxesAreIvoryButIronsIsAmber)
{
    // The colours are read from the label inside each slider, in a real editor, so they include
    // whatever the editor sets on top of the look.
    EXPECT_EQ (valueBox (slider ("IRON")).findColour (juce::Label::textColourId), juce::Colour (0xffeeb770));
    EXPECT_EQ (valueBox (slider ("GLUE")).findColour (juce::Label::textColourId), juce::Colour (0xffe8e4d9));
    EXPECT_EQ (valueBox (slider ("OUTPUT")).getJustificationType(), juce::Justification (juce::Justification::centred));
}
} // namespace
