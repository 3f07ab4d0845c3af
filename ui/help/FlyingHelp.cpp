/*
 * Drives one bubble from two sources: hover help and a guided tour. Mouse events from the editor
 * tree note which control is under the pointer and since when, and the timer turns that into a
 * bubble once the dwell has passed; clicks and drags show it at once. These routes end in
 * pointAt(), which builds the texts, sizes and places the component, and leaves drawing to
 * paint(). While a tour runs, tourPage is 0 or more and hover handling is suspended. The timer
 * must run while either mode is on, which setActive(), startTour() and endTour() settle between
 * them.
 */
#include "ui/help/FlyingHelp.h"

#include "ui/help/HelpTexts.h"
#include "ui/painting/KitColours.h"
#include "ui/painting/Painters.h"
#include "ui/options/WindowSize.h"

#include <array>

namespace zarvek
{
namespace
{
    const help::Translations backLabels { "BACK", "ZURÜCK", "RETOUR", "ATRÁS" };
    const help::Translations nextLabels { "NEXT", "WEITER", "SUITE", "SIGUIENTE" };
    const help::Translations closeLabels { "CLOSE", "SCHLIESSEN", "FERMER", "CERRAR" };

    const juce::Colour bubbleFill { 0xff081923 };

    // Bubble geometry in design units (scaled with the editor, never below 1).
    constexpr float textWidth = 360.0f, textFontHeight = 14.0f;
    // 384 is the text width of 360 plus 12 on both sides. The frame of 44 is the 34 above the
    // text, where paint() draws the title, plus 10 below it.
    constexpr float bubbleWidth = 384.0f, bubbleFrame = 44.0f, tourButtonRow = 42.0f;
    constexpr float cornerRadius = 6.0f;
    constexpr int edgeGap = 6, controlGap = 8;

    bool isHelpTargetKind (juce::Component& c)
    {
        return dynamic_cast<juce::Slider*> (&c) != nullptr || dynamic_cast<juce::Button*> (&c) != nullptr
               || dynamic_cast<juce::ComboBox*> (&c) != nullptr;
    }
} // namespace

FlyingHelp::FlyingHelp (juce::Component& editorToWatch, const help::Profile& helpProfile, UiClock clock)
    : editor (editorToWatch), profile (helpProfile), now (std::move (clock))
{
    setName ("Flying Help");
    getProperties().set ("zarvekServiceOverlay", true);
    setInterceptsMouseClicks (false, false);
    // The true flag also delivers events from nested children, including the overlay's own
    // buttons; findHelpTarget() sorts those out.
    editor.addMouseListener (this, true);

    for (auto* button : { &backButton, &nextButton, &closeButton })
    {
        button->setLookAndFeel (&buttonLook);
        addChildComponent (button);
    }

    backButton.onClick = [this]
    {
        tourPage = std::max (0, tourPage - 1);
        showTourPage();
    };
    nextButton.onClick = [this]
    {
        // From page 3 the increment gives 4, which equals the count, so the tour ends before index
        // 4 is looked up.
        if (++tourPage >= tourPageCount)
            endTour();
        else
            showTourPage();
    };
    closeButton.onClick = [this] { endTour(); };

    setLanguage (help::english, false);
}

FlyingHelp::~FlyingHelp()
{
    stopTimer();
    editor.removeMouseListener (this);
    // buttonLook is declared after the buttons and so is destroyed before them; detaching it here
    // keeps them from pointing at a dead look.
    for (auto* button : { &backButton, &nextButton, &closeButton })
        button->setLookAndFeel (nullptr);
}

void FlyingHelp::setActive (bool shouldBeActive, bool notify)
{
    active = shouldBeActive;
    // Switching hover help off during a tour must leave the timer and the bubble alone, since the
    // tour needs both.
    if (active || isTouring())
    {
        startTimer (timerIntervalMs);
    }
    else
    {
        stopTimer();
        setVisible (false);
        pointedTarget = nullptr;
    }

    if (notify && onActiveChanged)
        onActiveChanged (active);
}

void FlyingHelp::setLanguage (int newLanguage, bool notify)
{
    language = help::clampLanguage (newLanguage);
    backButton.setButtonText (help::inLanguage (backLabels, language));
    nextButton.setButtonText (help::inLanguage (nextLabels, language));
    closeButton.setButtonText (help::inLanguage (closeLabels, language));

    if (notify && onLanguageChanged)
        onLanguageChanged (language);

    if (auto* target = pointedTarget.getComponent())
        pointAt (target);
    repaint();
}

void FlyingHelp::startTour()
{
    tourPage = 0;
    setTourButtonsVisible (true);
    startTimer (timerIntervalMs);
    showTourPage();
}

void FlyingHelp::endTour()
{
    tourPage = -1;
    setTourButtonsVisible (false);
    setVisible (false);
    pointedTarget = nullptr;
    if (! active)
        stopTimer();
}

void FlyingHelp::showTourPage()
{
    // Outside a tour tourPage is -1, which the cast below would turn into a huge index.
    if (! isTouring())
        return;

    const juce::String pageControl = profile.tour[(std::size_t) tourPage];

    // Depth first, in child order: the first help target with the page's name.
    std::function<juce::Component* (juce::Component&)> findNamed = [&] (juce::Component& parent) -> juce::Component*
    {
        for (auto* child : parent.getChildren())
        {
            // The child must itself be a slider, button or combo box, so a label of the same name
            // is passed over. The overlay's buttons fail too, because findHelpTarget() returns
            // null for them.
            if (findHelpTarget (child) == child && child->getName() == pageControl)
                return child;
            if (auto* found = findNamed (*child))
                return found;
        }
        return nullptr;
    };

    if (auto* control = findNamed (editor))
        pointAt (control);
    else
        endTour();
}

void FlyingHelp::setTourButtonsVisible (bool visible)
{
    for (auto* button : { &backButton, &nextButton, &closeButton })
        button->setVisible (visible);
    // The bubble itself lets clicks through; its child buttons can receive them while the tour
    // shows them.
    setInterceptsMouseClicks (false, visible);
}

float FlyingHelp::bubbleScale() const
{
    return std::max (1.0f, designScale (editor.getWidth()));
}

void FlyingHelp::pointAt (juce::Component* control)
{
    if (control == nullptr || ! (active || isTouring()) || control == this)
        return;

    pointedTarget = control;
    auto title = helpTitleFor (*control);
    const auto text = helpTextFor (*control, language);
    if (isTouring())
        title = juce::String (tourPage + 1) + " / " + juce::String (tourPageCount) + "  " + title;

    const float s = bubbleScale();
    const int width = juce::roundToInt (bubbleWidth * s);
    const float textHeight = layoutText (text, textWidth, textFontHeight).getHeight();
    // With 40 units of text at scale 1.5, hover help gets (44 + 40) * 1.5 = 126 pixels and a tour
    // page (84 + 42) * 1.5 = 189.
    const int height = juce::roundToInt ((bubbleFrame + textHeight + (isTouring() ? tourButtonRow : 0.0f)) * s);

    const auto target = editor.getLocalArea (control, control->getLocalBounds());
    int x = target.getX() + target.getWidth() / 2 - width / 2;
    // In a 1000-pixel editor with a 384-pixel bubble, a control at x 900 and 60 wide asks for 738
    // and gets 1000 - 384 - 6 = 610. The inner max keeps the left gap when the bubble is wider
    // than the editor.
    x = x < edgeGap ? edgeGap : std::min (x, std::max (edgeGap, editor.getWidth() - width - edgeGap));

    // Above the control; below it near the top edge; never past the bottom edge.
    int y = target.getY() - height - controlGap;
    if (y < edgeGap)
        y = target.getBottom() + controlGap;
    if (y + height > editor.getHeight() - edgeGap)
        y = std::max (edgeGap, editor.getHeight() - height - edgeGap);

    const juce::Rectangle<int> bounds (x, y, width, height);
    // The timer comes through here at every tick of a tour; leaving when nothing changed spares
    // the reordering and repaint. The visibility check lets a hidden bubble with the same content
    // come back.
    if (isVisible() && getBounds() == bounds && title == bubbleTitle && text == bubbleText)
        return;

    bubbleTitle = title;
    bubbleText = text;
    setBounds (bounds);
    setVisible (true);
    toFront (false);
    repaint();
}

juce::Component* FlyingHelp::findHelpTarget (juce::Component* component) const
{
    if (component == nullptr || component == this || isParentOf (component))
        return nullptr;

    // Walking up maps a part of a control, such as a slider's text box, to the control itself. For
    // a component outside the editor the walk runs to its topmost parent, so the result can lie
    // outside too.
    for (auto* c = component; c != nullptr && c != &editor; c = c->getParentComponent())
        if (isHelpTargetKind (*c))
            return c;
    return nullptr;
}

juce::String FlyingHelp::helpTitleFor (juce::Component& control)
{
    if (control.getTitle().isNotEmpty())
        return control.getTitle();
    if (control.getName().isNotEmpty())
        return control.getName();
    if (auto* button = dynamic_cast<juce::Button*> (&control))
        return button->getButtonText();
    return {};
}

juce::String FlyingHelp::helpTextFor (juce::Component& control, int textLanguage) const
{
    help::Subject subject;
    subject.name = control.getName();
    subject.title = control.getTitle();
    if (auto* button = dynamic_cast<juce::Button*> (&control))
        subject.buttonText = button->getButtonText();
    if (auto* tooltipClient = dynamic_cast<juce::TooltipClient*> (&control))
        subject.tooltip = tooltipClient->getTooltip();
    subject.bubbleTitle = helpTitleFor (control);
    subject.isSlider = dynamic_cast<juce::Slider*> (&control) != nullptr;
    return help::textFor (subject, textLanguage, profile);
}

juce::TextLayout FlyingHelp::layoutText (const juce::String& text, float width, float fontHeight)
{
    juce::AttributedString attributed;
    attributed.append (text, makeUiFont (uiFontSans, fontHeight, juce::Font::plain), kit::ivory);
    attributed.setJustification (juce::Justification::topLeft);

    juce::TextLayout layout;
    layout.createLayout (attributed, width);
    return layout;
}

void FlyingHelp::paint (juce::Graphics& g)
{
    const float s = bubbleScale();
    const auto area = getLocalBounds().toFloat();

    g.setColour (bubbleFill);
    g.fillRoundedRectangle (area, cornerRadius * s);
    g.setColour (kit::copper);
    // The half-pixel inset keeps the one-pixel stroke inside the bounds.
    g.drawRoundedRectangle (area.reduced (0.5f), cornerRadius * s, 1.0f);

    // From here on coordinates are design units; the frame above was drawn in the component's own
    // pixels, hence its explicit scaling.
    g.addTransform (juce::AffineTransform::scale (s));

    g.setColour (kit::displayCyan);
    g.setFont (makeUiFont (uiFontSans, 14.0f, juce::Font::bold));
    g.drawFittedText (bubbleTitle, { 12, 8, 360, 22 }, juce::Justification::centredLeft, 1);

    // The same width and font as in pointAt() give the same line breaks, so the text fits the
    // measured height.
    layoutText (bubbleText, textWidth, textFontHeight).draw (g, { 12.0f, 34.0f, textWidth, 160.0f });
}

void FlyingHelp::resized()
{
    const float s = bubbleScale();
    const int w = juce::roundToInt (116.0f * s), h = juce::roundToInt (28.0f * s);
    const int y = getHeight() - juce::roundToInt (37.0f * s);
    // The three buttons start at 12, 134 and 256 and are 116 wide: that leaves gaps of 6, and the
    // last ends at 372, 12 short of the bubble's 384.
    backButton.setBounds (juce::roundToInt (12.0f * s), y, w, h);
    nextButton.setBounds (juce::roundToInt (134.0f * s), y, w, h);
    closeButton.setBounds (juce::roundToInt (256.0f * s), y, w, h);
}

bool FlyingHelp::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    if (key.getKeyCode() != juce::KeyPress::escapeKey || modifiers.isShiftDown() || modifiers.isCtrlDown()
        || modifiers.isAltDown())
        return false;

    // Ending the tour first lets setActive() find neither mode on, so it stops the timer and hides
    // the bubble.
    endTour();
    setActive (false, true);
    return true;
}

void FlyingHelp::followHover (const juce::MouseEvent& e)
{
    auto* target = findHelpTarget (e.eventComponent);
    // The clock restarts only when the control changes, so moving about within one control does
    // not put the bubble off. Entering at 1000 ms makes it due at the first tick from 1400 ms on.
    if (target != hoverCandidate.getComponent())
    {
        hoverCandidate = target;
        hoverSinceMs = now();
    }
}

void FlyingHelp::showAtEventTarget (const juce::MouseEvent& e)
{
    if (! inHoverMode())
        return;
    followHover (e);
    if (auto* target = hoverCandidate.getComponent())
        pointAt (target);
}

void FlyingHelp::mouseMove (const juce::MouseEvent& e)
{
    if (inHoverMode())
        followHover (e);
}

void FlyingHelp::mouseEnter (const juce::MouseEvent& e)
{
    mouseMove (e);
}

void FlyingHelp::mouseDown (const juce::MouseEvent& e)
{
    // While this is set, timerCallback() skips its hover checks, so a drag that leaves the control
    // does not hide the bubble.
    pressed = true;
    showAtEventTarget (e);
}

void FlyingHelp::mouseDrag (const juce::MouseEvent& e)
{
    showAtEventTarget (e);
}

void FlyingHelp::mouseUp (const juce::MouseEvent&)
{
    pressed = false;
}

void FlyingHelp::timerCallback()
{
    // During the tour the bubble follows its control, also when the editor is resized.
    if (isTouring())
    {
        showTourPage();
        return;
    }

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // Focus counts only when it changes; otherwise a control that keeps the focus would pull the
    // bubble back from hovered ones at every tick.
    if (focused != lastFocused.getComponent())
    {
        lastFocused = focused;
        // The isParentOf check drops targets in other windows, which findHelpTarget() can return.
        if (auto* target = findHelpTarget (focused); target != nullptr && editor.isParentOf (target))
            pointAt (target);
    }

    if (pressed)
        return;

    auto* under = editor.getComponentAt (editor.getMouseXYRelative());
    const bool focusInside = focused != nullptr && editor.isParentOf (focused);
    // Keyboard focus within the editor keeps the bubble up even when the mouse is over nothing
    // with help.
    if (findHelpTarget (under) == nullptr && ! focusInside)
    {
        // Forgetting the candidate makes a return to the same control wait the full dwell again.
        hoverCandidate = nullptr;
        setVisible (false);
        return;
    }

    if (auto* candidate = hoverCandidate.getComponent(); candidate != nullptr && candidate->isShowing()
                                                           && now() - hoverSinceMs >= dwellMs)
    {
        pointAt (candidate);
        return;
    }

    // A control that went away (or out of sight) takes its bubble with it.
    if (auto* target = pointedTarget.getComponent(); target == nullptr || ! target->isShowing())
        setVisible (false);
}
} // namespace zarvek
