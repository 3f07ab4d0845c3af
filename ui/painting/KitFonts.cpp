/*
 * Serves the embedded typefaces by name and weight from one shared object. kitTypefaceFor splits a
 * font into those two parts for kitTypeface, which creates KitTypefaces on its first call and asks
 * find for the match. All four faces are decoded in that first call, whichever one is wanted.
 */
#include "ui/painting/KitFonts.h"

#include "ZarvekFonts.h"

namespace zarvek
{
namespace
{
// The names the editors request; the embedded files that stand in for them.
const char* const sansName = "Segoe UI";
const char* const monospaceName = "Consolas";

/** The four embedded typefaces, decoded on first use and released at shutdown. */
class KitTypefaces : public juce::DeletedAtShutdown
{
public:
    KitTypefaces()
        : sans (load (ZarvekFonts::OpenSansRegular_ttf, ZarvekFonts::OpenSansRegular_ttfSize)),
          sansBold (load (ZarvekFonts::OpenSansBold_ttf, ZarvekFonts::OpenSansBold_ttfSize)),
          monospace (load (ZarvekFonts::JetBrainsMonoRegular_ttf, ZarvekFonts::JetBrainsMonoRegular_ttfSize)),
          monospaceBold (load (ZarvekFonts::JetBrainsMonoBold_ttf, ZarvekFonts::JetBrainsMonoBold_ttfSize))
    {
    }

    // Clears the singleton's static pointer, so that a later getInstance does not return the
    // deleted object.
    ~KitTypefaces() override { clearSingletonInstance(); }

    juce::Typeface::Ptr find (const juce::String& typefaceName, bool bold) const
    {
        if (typefaceName == sansName)
            return bold ? sansBold : sans;
        if (typefaceName == monospaceName)
            return bold ? monospaceBold : monospace;
        return {};
    }

    // False allows a new instance after this one has been deleted, should the framework start
    // again in the same process.
    JUCE_DECLARE_SINGLETON (KitTypefaces, false)

private:
    static juce::Typeface::Ptr load (const char* data, int size)
    {
        return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
    }

    const juce::Typeface::Ptr sans, sansBold, monospace, monospaceBold;
};

JUCE_IMPLEMENT_SINGLETON (KitTypefaces)
} // namespace

juce::Typeface::Ptr kitTypeface (const juce::String& typefaceName, bool bold)
{
    return KitTypefaces::getInstance()->find (typefaceName, bold);
}

juce::Typeface::Ptr kitTypefaceFor (const juce::Font& font)
{
    return kitTypeface (font.getTypefaceName(), font.isBold());
}
} // namespace zarvek
