/*
 * Builds snapshot requests and turns each one into a file path. Small builder functions fix the
 * exact option list for each kind of picture, and editorPictures() gathers their results with
 * repeats dropped. pictureFile() works from the bundle and options alone, so equal requests built
 * in different places arrive at the same path.
 */
#include "EditorPictureSet.h"

#include <algorithm>
#include <cctype>

namespace zarvek::test
{
bool operator== (const PictureRequest& a, const PictureRequest& b)
{
    // Options are compared in order, so the same flags listed in another order make a different
    // request, and also a different file name.
    return a.bundle == b.bundle && a.options == b.options;
}

PictureRequest referencePicture (const ReferenceCase& reference)
{
    return { reference.bundle, reference.options };
}

PictureRequest plainEditor (const char* bundle, const EditorSize& size)
{
    return { bundle, { "--size", size.index } };
}

PictureRequest optionsPage (const char* bundle, const EditorSize& size)
{
    return { bundle, { "--size", size.index, "--options" } };
}

PictureRequest slidersAt (const EditorSize& size, SliderPosition position)
{
    return { ZARVEK_PRE_BUNDLE,
             { "--size", size.index, "--param", std::string ("Low Cut Frequency=") + position.lowCut, "--param",
               std::string ("Mix=") + position.mix, "--param", "Low Cut Enabled=Off" } };
}

std::vector<PictureRequest> editorPictures()
{
    std::vector<PictureRequest> pictures;
    // Tests ask for some pictures twice (the compact PRE is a reference and the plain one).
    const auto add = [&pictures] (const PictureRequest& request)
    {
        if (std::find (pictures.begin(), pictures.end(), request) == pictures.end())
            pictures.push_back (request);
    };

    for (const auto& reference : referenceCases)
        add (referencePicture (reference));
    add (preamp73AndInput12);
    // Seven references, the preamp picture and seven requests at each of three sizes make 29, of
    // which three plain editors repeat references, leaving 26.
    for (const auto& size : editorSizes)
    {
        for (const char* bundle : { ZARVEK_PRE_BUNDLE, ZARVEK_BUS_BUNDLE })
        {
            add (plainEditor (bundle, size));
            add (optionsPage (bundle, size));
        }
        for (const auto& position : { slidersLow, slidersHigh, slidersMiddle })
            add (slidersAt (size, position));
    }
    return pictures;
}

std::filesystem::path pictureFile (const PictureRequest& request)
{
    auto name = std::filesystem::path (request.bundle).stem().string();
    // For example, a bundle with stem "X" and options "--size", "0" gives "X_--size_0.png".
    for (const auto& option : request.options)
        name += " " + option;
    // Readable in the folder, and a file name on any system.
    std::replace_if (name.begin(), name.end(), [] (unsigned char c) { return ! std::isalnum (c) && c != '=' && c != '-'; }, '_');
    return std::filesystem::path (ZARVEK_EDITOR_PICTURES) / (name + ".png");
}
} // namespace zarvek::test
