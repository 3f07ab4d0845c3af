// The legal notices of each system's plug-ins: what they carry, each with its licence,
// in a text every system's editor shows as lines.

#include <ZarvekKitData.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{
// Binary mode keeps CR and LF as they are in the file, which the line-end check relies on. A file
// that cannot be opened gives an empty string, not an error.
std::string noticesOf (const std::string& system)
{
    std::ifstream file (std::string (ZARVEK_LEGAL_NOTICES_DIR) + "/" + system + "/LegalNotices.txt", std::ios::binary);
    return { std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char>() };
}

struct Notices
{
    const char* system;
    std::vector<const char*> carried; ///< a library or font, and the licence section it is under
};

void PrintTo (const Notices& n, std::ostream* os) { *os << n.system; }

// Each parameter is one system with the phrases its notices must hold.
class LegalNotices : public testing::TestWithParam<Notices>
{
};

TEST_P (LegalNotices, NameWhatThePlugInsCarryWithTheirLicencesInCrlfLines)
{
    const auto text = noticesOf (GetParam().system);
    // Stops on a missing file, whose empty text would otherwise pass the line-end loop without a
    // single check.
    ASSERT_FALSE (text.empty());

    // The search is literal and case-sensitive, so a phrase that is wrapped over two lines in the
    // notices is not found.
    for (const char* carried : GetParam().carried)
        EXPECT_NE (text.find (carried), std::string::npos) << carried;

    // Testing i > 0 first keeps a line feed at byte 0 from reading before the text. The assertion
    // ends the test at the first bare line feed, so a file with the wrong line ends gives one
    // message and not one for each line.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n')
            ASSERT_TRUE (i > 0 && text[i - 1] == '\r') << "a line ends without CR at byte " << i;

    // Every section an entry points to is there, with a licence text under it.
    const std::regex reference (R"(\(section ([A-Z])\))");
    // A set, since several entries may point to the same licence: two mentions of "(section B)"
    // leave one "B" to look up.
    std::set<std::string> letters;
    for (auto match = std::sregex_iterator (text.begin(), text.end(), reference); match != std::sregex_iterator(); ++match)
        letters.insert ((*match)[1]);
    // With no reference at all the loop below would have nothing to check and would pass.
    ASSERT_FALSE (letters.empty());
    // For "B" this looks for a CRLF followed by "B. ", so the letter counts only at the start of a
    // line, not inside a sentence.
    for (const auto& letter : letters)
        EXPECT_NE (text.find ("\r\n" + letter + ". "), std::string::npos) << "no section " << letter;
}

// Phrases looked for in the notices of both systems; one that holds for a single system belongs in
// that system's list below.
const std::vector<const char*> bothSystems { "JUCE 7.0.5", "under the GPLv3; no commercial JUCE licence applies to it",
                                             "GNU GENERAL PUBLIC LICENSE", "Version 3, 29 June 2007", "VST 3 SDK", "Eigen 3.4",
                                             "Mozilla Public License, version 2.0", "JSON for Modern C++ (nlohmann/json)", "MIT licence",
                                             "Open Sans", "Apache License, version 2.0", "JetBrains Mono",
                                             "SIL OPEN FONT LICENSE Version 1.1" };

// Takes the list by value, so it can put the shared phrases in front and return it. Only pointers
// are copied, which is enough because they point to string literals that last for the whole run.
std::vector<const char*> with (std::vector<const char*> more)
{
    more.insert (more.begin(), bothSystems.begin(), bothSystems.end());
    return more;
}

// The last argument names each case after its system, so the name must hold only letters, digits
// and underscores and differ between entries.
INSTANTIATE_TEST_SUITE_P (EachSystem, LegalNotices,
                          testing::Values (Notices { "linux", with ({ "Used from the system, not included in the plug-ins: the X11 client library" }) },
                                           Notices { "windows", with ({ "libpng 1.6.39", "PNG Reference Library License, version 2",
                                                                        "libjpeg-turbo 2.1.5", "IJG licence",
                                                                        "This software is based in part on the work of the Independent JPEG Group.",
                                                                        "zlib 1.2.13", "zlib licence", "winpthreads", "MIT licence (winpthreads)",
                                                                        "GCC 12 run-time libraries", "GCC Runtime Library Exception, version 3.1",
                                                                        "MinGW-w64 runtime 10.0.0", "libmingw32, libmingwex",
                                                                        "Zope Public License, version 2.1",
                                                                        "2. Redistributions in binary form must reproduce the accompanying",
                                                                        "The author of this software is David M. Gay.",
                                                                        "Copyright (C) 1997-2001 Lucent Technologies",
                                                                        "Copyright (C) 2004, 2005 David M. Gay",
                                                                        "written by Keith Marshall" }) }),
                          [] (const auto& info) { return std::string (info.param.system); });

// The phrase lists can only show that something is present; this looks for wording that must be
// absent from the Windows text, such as the X11 client library that the Linux text names as used
// from the system.
TEST (LegalNotices, TheWindowsPlugInsSayNothingTheyCarryIsTheSystems)
{
    const auto text = noticesOf ("windows");
    EXPECT_EQ (text.find ("libpng, libjpeg, zlib"), std::string::npos);
    EXPECT_EQ (text.find ("X11"), std::string::npos);
}

TEST (LegalNotices, ThisSystemsPlugInsEmbedItsText)
{
    // Compares the embedded copy with the file in the linux folder byte for byte, line ends
    // included. The length is passed explicitly so that the comparison covers the whole resource
    // and does not end at a zero byte. A change to that file shows up here until the resource is
    // built again.
    EXPECT_EQ (std::string (ZarvekKitData::LegalNotices_txt, static_cast<std::size_t> (ZarvekKitData::LegalNotices_txtSize)), noticesOf ("linux"));
}
} // namespace
