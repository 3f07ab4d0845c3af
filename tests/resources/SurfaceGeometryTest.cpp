// The faces' housings, windows and grooves lie where the editors place the
// controls and read-outs over them. Positions are the editors' own: design units
// of the 1056 x 510 layout for the PRE, hand-placed window pixels for the BUS.
// A window or groove is near-black glass; the metal round it is bare metal as the
// colour-set tint sees it, so every finish recolours it in full.
#include "EmbeddedPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zarvek::test
{
namespace
{
constexpr float glassAtMost = 0.05f;

// The tint's full weight: channel mean 0.1 to 0.5 and channel spread at most 0.07.
constexpr float bareMetalLowest = 0.1f;
constexpr float bareMetalHighest = 0.5f;
constexpr float bareMetalSpread = 0.07f;

const char* const sizeNames[] = { "compact", "studio", "large" };
const int windowWidths[] = { 1056, 1408, 1760 };
// Surfaces are drawn at twice the window size.
constexpr double surfacePixelsPerWindowPixel = 2.0;

struct Point
{
    double x, y;
    std::string what;
};

void expectGlass (const juce::Image& image, double x, double y, const std::string& what)
{
    EXPECT_LE (luminanceAt (image, static_cast<int> (x), static_cast<int> (y)), glassAtMost) << what;
}

void expectMetal (const juce::Image& image, double x, double y, const std::string& what)
{
    const auto pixel = image.getPixelAt (static_cast<int> (x), static_cast<int> (y));
    const float mean = (pixel.getFloatRed() + pixel.getFloatGreen() + pixel.getFloatBlue()) / 3.0f;
    const float spread = std::max ({ pixel.getFloatRed(), pixel.getFloatGreen(), pixel.getFloatBlue() })
                         - std::min ({ pixel.getFloatRed(), pixel.getFloatGreen(), pixel.getFloatBlue() });
    EXPECT_GE (mean, bareMetalLowest) << what;
    EXPECT_LE (mean, bareMetalHighest) << what;
    EXPECT_LE (spread, bareMetalSpread) << what;
}

// Pixels bright enough that no colour set touches them (channel mean 0.65 or more):
// printed legends stay ivory under every finish.
int legendPixelsIn (const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += luminanceAt (image, x, y) >= 0.65f ? 1 : 0;
    return count;
}

// Runs `check` (picture, size index) on the picture of each window size.
template <typename Check>
void forEverySize (PictureSet set, const std::string& stem, Check check)
{
    for (int size = 0; size < 3; ++size)
    {
        const auto name = stem + "-" + sizeNames[size] + ".png";
        SCOPED_TRACE (name);
        const auto image = decodeEmbeddedPicture (set, name);
        ASSERT_TRUE (image.isValid());
        check (image, size);
    }
}

// ---------------------------------------------------------------- PRE main face

const std::vector<Point> preMainGlass {
    { 528, 377.5, "preamp name display, inside its dot area (309, 367, 438, 21)" },
    { 240.5, 257.5, "IN PEAK LED window (223, 187, 35, 141)" },
    { 815.5, 257.5, "OUT PEAK LED window (798, 187, 35, 141)" },
    { 160, 439.5, "LOW CUT FREQUENCY slot near its start, track x 156.558" },
    { 225, 439.5, "LOW CUT FREQUENCY slot, track centre" },
    { 290, 439.5, "LOW CUT FREQUENCY slot near its end, track x 293.470" },
    { 225, 435.5, "top of the lit fill, 8.94 high about y 439.54" },
    { 225, 443.5, "bottom of the lit fill" },
    { 707, 439.5, "MIX slot near its start, track x 703.284" },
    { 805.5, 439.5, "MIX slot, track centre" },
    { 904, 439.5, "MIX slot near its end, track x 907.730" },
    { 905.5, 397, "console status label (812, 385, 187, 24)" },
    { 225, 466, "LOW CUT FREQUENCY value box (177, 457, 96, 18)" },
    { 806, 466, "MIX value box (758, 457, 96, 18)" },
};

const std::vector<Point> preMainMetal {
    { 528, 145, "panel above the palette" },
    { 232, 424, "above the LOW CUT FREQUENCY slot" },
    { 232, 452, "below the LOW CUT FREQUENCY slot" },
    { 815, 424, "above the MIX slot" },
    { 815, 452, "below the MIX slot" },
    { 208, 300, "panel left of the IN PEAK housing" },
    { 848, 300, "panel right of the OUT PEAK housing" },
};

TEST (PreSurfaces, WindowsAndSlotsLieUnderTheirReadOutsAtEverySize)
{
    forEverySize (PictureSet::pre, "surface", [] (const juce::Image& image, int) {
        const double k = designScale (image);
        for (const auto& p : preMainGlass)
            expectGlass (image, p.x * k, p.y * k, p.what);
        for (const auto& p : preMainMetal)
            expectMetal (image, p.x * k, p.y * k, p.what);
    });
}

TEST (PreSurfaces, OptionValueWindowsSitInsideTheHeadroomAndTextureKnobs)
{
    // HEADROOM (163, 112, 178, 244) and TEXTURE (715, 112, 178, 244) put their value
    // boxes at 92/163 of the width, from 0.8739 of the height, 0.1171 high.
    forEverySize (PictureSet::pre, "options", [] (const juce::Image& image, int) {
        const double k = designScale (image);
        for (const double centreX : { 252.0, 804.0 })
        {
            expectGlass (image, centreX * k, 339.5 * k, "value box (x, 325, 100, 29)");
            expectMetal (image, centreX * k, 316 * k, "panel above the value box");
            expectMetal (image, centreX * k, 368 * k, "panel below the value box");
        }
    });
}

// ---------------------------------------------------------------- BUS surfaces

struct BusRow
{
    juce::Rectangle<double> meters[2];
    juce::Rectangle<double> characterKeys[4]; // OPEN, IRON, PUNCH, SWEET
    juce::Rectangle<double> meterView;
    juce::Rectangle<double> scoreboard;
};

const BusRow busRows[] = {
    { { { 213, 176, 55, 168 }, { 788, 176, 55, 168 } },
      { { 333, 319, 78, 64 }, { 437, 319, 78, 64 }, { 541, 319, 78, 64 }, { 645, 319, 78, 64 } },
      { 91, 415, 130, 44 },
      { 263, 415, 530, 55 } },
    { { { 284, 235, 74, 224 }, { 1050, 235, 74, 224 } },
      { { 444, 425, 104, 85 }, { 582, 425, 104, 85 }, { 722, 425, 104, 85 }, { 860, 425, 104, 85 } },
      { 121, 553, 174, 59 },
      { 350, 553, 707, 73 } },
    { { { 355, 294, 92, 280 }, { 1313, 294, 92, 280 } },
      { { 555, 532, 130, 106 }, { 728, 532, 130, 106 }, { 902, 532, 130, 106 }, { 1075, 532, 130, 106 } },
      { 151, 691, 217, 74 },
      { 438, 692, 884, 92 } },
};

TEST (BusSurfaces, HousingsKeysAndDisplaysLieAtTheRowsOfEverySize)
{
    forEverySize (PictureSet::bus, "surface", [] (const juce::Image& image, int size) {
        const auto& row = busRows[size];
        const double s = windowWidths[size] / 1056.0;
        const double f = surfacePixelsPerWindowPixel;

        const auto& board = row.scoreboard;
        // Quarter columns: sample between the first and second column rules.
        expectGlass (image, (board.getX() + 0.375 * board.getWidth()) * f, board.getCentreY() * f, "scoreboard");
        expectMetal (image, (board.getX() + 0.375 * board.getWidth()) * f, (board.getY() - 3.3 * s) * f, "scoreboard bezel");

        for (const auto& meter : row.meters)
        {
            expectGlass (image, meter.getCentreX() * f, meter.getCentreY() * f, "side meter segments");
            expectMetal (image, (meter.getX() - 6 * s) * f, (meter.getY() + 0.6 * meter.getHeight()) * f,
                         "panel beside the side meter");
        }
        for (const auto& key : row.characterKeys)
        {
            // The lit bar the look draws when on: 2 px below the key's top, max(0.055 h, 3) high.
            const double barY = key.getY() + 2 + std::max (0.055 * key.getHeight(), 3.0) / 2;
            expectGlass (image, key.getCentreX() * f, barY * f, "character key lamp slot");
            expectMetal (image, (key.getX() + 0.15 * key.getWidth()) * f, (key.getY() + 0.8 * key.getHeight()) * f,
                         "character key face");
            // The surface prints the key's caption: nothing else draws it.
            const auto middle = key.reduced (key.getWidth() * 0.2, key.getHeight() * 0.25) * f;
            EXPECT_GT (legendPixelsIn (image, middle.toNearestInt()), middle.getWidth() * 2) << "caption of the key at x "
                                                                                                << key.getX();
        }
        const auto& view = row.meterView;
        expectGlass (image, (view.getX() + 0.1325 * view.getWidth()) * f, view.getCentreY() * f, "METER VIEW indicator");
        expectMetal (image, (view.getX() + 0.3 * view.getWidth()) * f, (view.getY() + 0.2 * view.getHeight()) * f,
                     "METER VIEW key face");
        const auto caption = view.withTrimmedLeft (view.getWidth() * 0.2).reduced (0, view.getHeight() * 0.25) * f;
        EXPECT_GT (legendPixelsIn (image, caption.toNearestInt()), caption.getWidth() * 2) << "METER VIEW caption";

        // The compare strip's read-outs, in design units: status (305, 388, 446, 19), state (602.25, 104.25, 99, 34.5).
        expectGlass (image, 528 * s * f, 397.5 * s * f, "console status display");
        expectMetal (image, 301 * s * f, 397.5 * s * f, "console status bezel");
        expectGlass (image, 651.75 * s * f, 121.5 * s * f, "A/B state read-out");
    });
}

// ---------------------------------------------------------------- header band

struct HeaderRow
{
    juce::Rectangle<double> plates[5];
};

// The kit's header layout, window pixels.
const HeaderRow headerRows[] = {
    { { { 254, 22, 99, 51 }, { 401, 22, 99, 51 }, { 549, 22, 99, 51 }, { 697, 22, 99, 51 }, { 844, 22, 99, 51 } } },
    { { { 338, 30, 132, 68 }, { 535, 30, 132, 68 }, { 732, 30, 132, 68 }, { 929, 30, 132, 68 }, { 1126, 30, 132, 68 } } },
    { { { 423, 37, 165, 85 }, { 669, 37, 165, 85 }, { 915, 37, 165, 85 }, { 1161, 37, 165, 85 }, { 1407, 37, 165, 85 } } },
};

struct HeaderPicture
{
    PictureSet set;
    const char* stem;
};

const HeaderPicture headerPictures[] = {
    { PictureSet::pre, "surface" }, { PictureSet::pre, "options" }, { PictureSet::pre, "header" },
    { PictureSet::bus, "surface" }, { PictureSet::bus, "optionsHeader" },
};

TEST (HeaderBand, PlatesWithTheirLampHolesLieAtTheHeaderLayout)
{
    for (const auto& picture : headerPictures)
        forEverySize (picture.set, picture.stem, [] (const juce::Image& image, int size) {
            const double f = surfacePixelsPerWindowPixel;
            for (const auto& plate : headerRows[size].plates)
            {
                // The kit paints the lamp at (0.2 w + 0.0163 w, 0.444 h + 0.0035 h), 0.0575 w x 0.112 h.
                const double lampX = plate.getX() + (0.2163 + 0.0575 / 2) * plate.getWidth();
                const double lampY = plate.getY() + (0.4475 + 0.112 / 2) * plate.getHeight();
                const float lamp = luminanceAt (image, int (lampX * f), int (lampY * f));
                const float face = luminanceAt (image, int ((plate.getX() + 0.6 * plate.getWidth()) * f),
                                                int ((plate.getY() + 0.3 * plate.getHeight()) * f));
                const float rail = luminanceAt (image, int ((plate.getX() - 8) * f), int (plate.getCentreY() * f));
                EXPECT_LE (lamp, 0.1f) << "lamp hole of the plate at x " << plate.getX();
                EXPECT_GE (face, rail + 0.06f) << "plate face at x " << plate.getX() << " against the rail";
            }
        });
}

TEST (HeaderBand, OverlaysAreOpaqueExactlyInTheHeaderRows)
{
    // Opaque from row 27 to row 163 of the compact overlay's 1020 rows, scaled with the picture.
    for (const auto& [set, stem] : { std::pair { PictureSet::pre, "header" }, std::pair { PictureSet::bus, "optionsHeader" } })
        forEverySize (set, stem, [] (const juce::Image& image, int) {
            const double k = image.getHeight() / 1020.0;
            const int firstRow = static_cast<int> (std::ceil (27 * k));
            const int lastRow = static_cast<int> (std::floor (163 * k));
            for (const int x : { 0, image.getWidth() / 3, image.getWidth() - 1 })
            {
                EXPECT_EQ (image.getPixelAt (x, 0).getAlpha(), 0);
                EXPECT_EQ (image.getPixelAt (x, firstRow - 2).getAlpha(), 0);
                EXPECT_EQ (image.getPixelAt (x, firstRow + 1).getAlpha(), 255);
                EXPECT_EQ (image.getPixelAt (x, lastRow).getAlpha(), 255);
                EXPECT_EQ (image.getPixelAt (x, lastRow + 3).getAlpha(), 0);
                EXPECT_EQ (image.getPixelAt (x, image.getHeight() - 1).getAlpha(), 0);
            }
        });
}
} // namespace
} // namespace zarvek::test
