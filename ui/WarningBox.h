#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvek
{
/** How the kit reports a failed user action: an asynchronous message box with
    the warning icon and the framework's OK button. Nothing is logged. With the
    editor given, its focus guard hands the keyboard back to the host once the
    box has closed. */
void showWarningBox (const juce::String& title, const juce::String& message, juce::Component* editor = nullptr);
} // namespace zarvek
