#pragma once

// The pictures of the editors that the snapshot tests look at, as zarvek-host
// snapshot takes them from the built bundles. A set-up test takes each once per
// suite run into one folder (ZARVEK_EDITOR_PICTURES); the snapshot tests read them
// from there.

#include <filesystem>
#include <string>
#include <vector>

namespace zarvek::test
{
/** One picture: the bundle and the snapshot command's options. */
struct PictureRequest
{
    std::string bundle;
    std::vector<std::string> options;
};

bool operator== (const PictureRequest& a, const PictureRequest& b);

/** The editors' three sizes: the snapshot command's index and the picture's width. */
struct EditorSize
{
    const char* index;
    int width;
};

inline constexpr EditorSize editorSizes[] = { { "0", 1056 }, { "1", 1408 }, { "2", 1760 } };

/** A committed reference picture and the request that must match it. */
struct ReferenceCase
{
    const char* reference;
    std::vector<std::string> options;
    int width, height;
    const char* bundle = ZARVEK_PRE_BUNDLE;
};

// The BUS's meters read their rest values: no audio runs in a snapshot.
inline const ReferenceCase referenceCases[] = {
    { "pre-compact", { "--size", "0" }, 1056, 510 },
    { "pre-studio", { "--size", "1" }, 1408, 680 },
    { "pre-large-champagne", { "--size", "2", "--colour-set", "3" }, 1760, 850 },
    { "pre-studio-copper-options", { "--size", "1", "--colour-set", "1", "--options" }, 1408, 680 },
    { "bus-compact", { "--size", "0" }, 1056, 510, ZARVEK_BUS_BUNDLE },
    { "bus-studio-bronze-image", { "--size", "1", "--colour-set", "2", "--param", "Meter View=IMAGE", "--param", "Bus Character=PUNCH" },
      1408, 680, ZARVEK_BUS_BUNDLE },
    { "bus-large-silver-loudness", { "--size", "2", "--colour-set", "4", "--param", "Meter View=LOUDNESS", "--param", "Sweet=Off" },
      1760, 850, ZARVEK_BUS_BUNDLE },
};

PictureRequest referencePicture (const ReferenceCase& reference);

/** An editor as it opens at a size, with its own default settings. */
PictureRequest plainEditor (const char* bundle, const EditorSize& size);

/** An editor with its options page open. */
PictureRequest optionsPage (const char* bundle, const EditorSize& size);

/** The compact PRE with a preamp and an input gain that show beside the defaults. */
inline const PictureRequest preamp73AndInput12 { ZARVEK_PRE_BUNDLE,
                                                 { "--size", "0", "--param", "Preamp=73", "--param", "Input=12" } };

/** Where the PRE's LOW CUT and MIX sliders stand. */
struct SliderPosition
{
    const char* lowCut;
    const char* mix;
};

inline constexpr SliderPosition slidersLow { "20", "0" }, slidersHigh { "400", "100" }, slidersMiddle { "210", "50" };

/** The PRE with both sliders at a position, the low cut off so that its track is
    unlit in every picture. */
PictureRequest slidersAt (const EditorSize& size, SliderPosition position);

/** Every picture the snapshot tests look at, each once. */
std::vector<PictureRequest> editorPictures();

/** Where the set-up test puts the picture of a request: a name made of the request. */
std::filesystem::path pictureFile (const PictureRequest& request);
} // namespace zarvek::test
