#pragma once

#include "ui/help/HelpTexts.h"
#include "ui/UiClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zarvek
{
/** "Flying Help": a bubble beside a control with its title and a short
    explanation in the help language (EN, DE, FR, ES). Hover help (switched by
    the editor's HELP button) explains the control the mouse rests on for
    400 ms, or that is clicked, dragged or focused; the introduction walks four
    fixed pages with BACK, NEXT and CLOSE.

    One hidden child of the editor, whose bounds are the bubble; it never takes
    clicks on its own area, so the editor stays usable beneath it. It watches
    the mouse events of the whole editor tree and polls focus and mouse on a
    60 ms timer. It never touches audio or parameters: its state goes out
    through the callbacks. Message thread only. */
class FlyingHelp : public juce::Component,
                   private juce::Timer
{
public:
    /** The editor adds it as a hidden child; the profile (which must outlive
        the overlay) gives the editor's own help texts and introduction. */
    FlyingHelp (juce::Component& editor, const help::Profile& profile, UiClock clock = highResolutionMilliseconds);
    ~FlyingHelp() override;

    std::function<void (bool)> onActiveChanged;
    std::function<void (int)> onLanguageChanged;

    void setActive (bool shouldBeActive, bool notify);
    bool isActive() const noexcept { return active; }

    /** 0..3, out-of-range values clamped; relabels the tour buttons and re-points the bubble. */
    void setLanguage (int newLanguage, bool notify);
    int getLanguage() const noexcept { return language; }

    void startTour();
    void endTour();
    void showTourPage();
    bool isTouring() const noexcept { return tourPage >= 0; }
    int getTourPage() const noexcept { return tourPage; }
    void setTourButtonsVisible (bool visible);

    /** Fills the bubble for the control and places it beside it. */
    void pointAt (juce::Component* control);
    juce::Component* getPointedTarget() const { return pointedTarget.getComponent(); }
    const juce::String& getBubbleTitle() const noexcept { return bubbleTitle; }
    const juce::String& getBubbleText() const noexcept { return bubbleText; }

    /** The slider, button or combo box at or above the component inside the
        editor; null for the overlay itself and its own buttons. */
    juce::Component* findHelpTarget (juce::Component* component) const;

    /** The control's title, else its name, else a button's text. */
    static juce::String helpTitleFor (juce::Component& control);
    juce::String helpTextFor (juce::Component& control, int textLanguage) const;
    static juce::TextLayout layoutText (const juce::String& text, float width, float fontHeight);

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** Escape (without Shift, Ctrl or Alt) ends the tour and switches hover
        help off. The overlay never holds the keyboard: its editor hands it the
        keys while a tour or hover help runs. */
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** The 60 ms poll; public so that an owner (or a test) can run it. */
    void timerCallback() override;

    static constexpr int timerIntervalMs = 60;
    static constexpr double dwellMs = 400.0;
    static constexpr int tourPageCount = 4;

    juce::TextButton backButton, nextButton, closeButton;

private:
    bool inHoverMode() const noexcept { return active && tourPage < 0; }
    void followHover (const juce::MouseEvent& e);
    void showAtEventTarget (const juce::MouseEvent& e);
    float bubbleScale() const;

    juce::Component& editor;
    const help::Profile& profile;
    UiClock now;
    bool active = false;
    bool pressed = false;
    int language = 0;
    int tourPage = -1;
    juce::Component::SafePointer<juce::Component> pointedTarget, hoverCandidate, lastFocused;
    double hoverSinceMs = 0.0;
    juce::String bubbleTitle, bubbleText;
    juce::LookAndFeel_V4 buttonLook;
};
} // namespace zarvek
