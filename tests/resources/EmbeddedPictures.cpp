/*
 * Looks up an embedded picture by its file name in one of three generated libraries and decodes it
 * from memory. A small record of each library's name lists and lookup function lets a single
 * search serve all three sets.
 */
#include "EmbeddedPictures.h"

#include "DadereRurImages.h"
#include "VuzizaDorImages.h"
#include "ZarvekKitImages.h"

namespace zarvek::test
{
namespace
{
struct BinaryLibrary
{
    const char** resourceNames;
    const char** fileNames;
    int count;
    const char* (*find) (const char*, int&);
};

BinaryLibrary libraryOf (PictureSet set)
{
    switch (set)
    {
        case PictureSet::kit:
            return { ZarvekKitImages::namedResourceList, ZarvekKitImages::originalFilenames,
                     ZarvekKitImages::namedResourceListSize, ZarvekKitImages::getNamedResource };
        case PictureSet::pre:
            return { DadereRurImages::namedResourceList, DadereRurImages::originalFilenames,
                     DadereRurImages::namedResourceListSize, DadereRurImages::getNamedResource };
        case PictureSet::bus:
            break;
    }
    // The bus case breaks out of the switch to here, so every path returns a library.
    return { VuzizaDorImages::namedResourceList, VuzizaDorImages::originalFilenames,
             VuzizaDorImages::namedResourceListSize, VuzizaDorImages::getNamedResource };
}
} // namespace

juce::Image decodeEmbeddedPicture (PictureSet set, const std::string& fileName)
{
    const auto library = libraryOf (set);
    for (int i = 0; i < library.count; ++i)
    {
        // The two lists run in parallel: the file name is matched at index i, and the resource
        // name at the same index is what the lookup takes.
        if (fileName != library.fileNames[i])
            continue;
        int size = 0;
        const char* data = library.find (library.resourceNames[i], size);
        return data == nullptr ? juce::Image() : juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
    }
    return {};
}

float luminanceAt (const juce::Image& image, int x, int y)
{
    const auto pixel = image.getPixelAt (x, y);
    // A plain mean without weights for the eye: pure green gives 1/3.
    return (pixel.getFloatRed() + pixel.getFloatGreen() + pixel.getFloatBlue()) / 3.0f;
}
} // namespace zarvek::test
