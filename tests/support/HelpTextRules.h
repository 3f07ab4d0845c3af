#pragma once

#include "ui/help/HelpTexts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zarvek::test
{
/** What every help text keeps to in its four languages: each language a text of its
    own, short enough for the bubble, with typographic apostrophes, and the French with
    a space before ":" and ";". */
inline void expectHelpTextRules (const help::Translations& texts, const std::string& what)
{
    constexpr int longest = 170; // characters: the short register, a sentence or two
    std::set<std::string> distinct;
    for (int language = help::english; language <= help::spanish; ++language)
    {
        const auto text = help::inLanguage (texts, language);
        EXPECT_TRUE (text.isNotEmpty()) << what;
        EXPECT_LT (text.length(), longest) << what << ": " << text;
        EXPECT_FALSE (text.containsChar ('\'')) << what << " uses a typewriter apostrophe: " << text;
        distinct.insert (text.toStdString());
    }
    const auto french = help::inLanguage (texts, help::french);
    for (int i = 1; i < french.length(); ++i)
        if (french[i] == ':' || french[i] == ';')
            EXPECT_EQ (french[i - 1], ' ') << what << ": " << french;
    EXPECT_EQ (distinct.size(), 4u) << what << " is not translated";
}
} // namespace zarvek::test
