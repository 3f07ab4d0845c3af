/*
 * Checks that each listed picture is embedded, decodes, and has the pixel size and alpha channel
 * its entry states. The list is put together from fixed entries and from loops over name parts,
 * and each entry becomes a test case of its own, so one bad picture does not hide the others. A
 * picture added to or resized in the plug-ins needs its entry here changed with it.
 */
#include "EmbeddedPictures.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace zarvek::test
{
namespace
{
enum class Alpha
{
    none,     ///< the editors name it opaque, or key it themselves
    required, ///< drawn over other pictures, or used only through its alpha
    free      ///< the editors stretch it over its whole area either way
};

struct PictureCase
{
    PictureSet set;
    std::string fileName;
    int width;
    int height;
    Alpha alpha;
};

void PrintTo (const PictureCase& picture, std::ostream* out) { *out << picture.fileName; }

// Every picture the editors name, with its pixel size, as the editors' tables give them.
std::vector<PictureCase> allPictures()
{
    using S = PictureSet;
    std::vector<PictureCase> cases {
        { S::kit, "Viririvarar_Logo-EPS-Render.png", 569, 626, Alpha::required },
        { S::kit, "serviceSwitch.png", 396, 204, Alpha::free },
        { S::kit, "valueHousing.png", 325, 115, Alpha::free },
        { S::kit, "mainKnobFixed.png", 554, 554, Alpha::required },
        { S::kit, "mainKnobPointer.png", 554, 554, Alpha::required },
        { S::pre, "outputKnobFixed.png", 554, 554, Alpha::required },
        { S::pre, "outputKnobPointer.png", 554, 554, Alpha::required },
        { S::pre, "headroomKnobFixed.png", 574, 574, Alpha::required },
        { S::pre, "headroomKnobPointer.png", 574, 574, Alpha::required },
        { S::pre, "textureKnobFixed.png", 574, 574, Alpha::required },
        { S::pre, "textureKnobPointer.png", 574, 574, Alpha::required },
        { S::pre, "DadereRur-KnobRing-Design4-Chroma-v1.png", 1254, 1254, Alpha::none },
        { S::pre, "lowCutSliderCap.png", 216, 246, Alpha::required },
        { S::pre, "mixSliderCap.png", 216, 246, Alpha::required },
        { S::pre, "lowCutTrack.png", 490, 32, Alpha::free },
        { S::pre, "mixTrack.png", 732, 32, Alpha::free },
        { S::bus, "optionsBay-large.png", 3520, 1700, Alpha::free },
    };
    // Gives four names, from "meter-led-off.png" to "meter-led-red.png".
    for (const char* colour : { "off", "green", "amber", "red" })
        cases.push_back ({ S::kit, std::string ("meter-led-") + colour + ".png", 42, 36, Alpha::free });
    // Each state adds twelve pictures: one power button, three slopes such as
    // "lowCutSlopeBessel-on.png", and eight preamps such as "model-4k-on.png".
    for (const char* state : { "off", "on" })
    {
        cases.push_back ({ S::pre, std::string ("lowCutPower-") + state + ".png", 118, 122, Alpha::free });
        for (const char* slope : { "6", "12", "Bessel" })
            cases.push_back ({ S::pre, std::string ("lowCutSlope") + slope + "-" + state + ".png", 101, 97, Alpha::free });
        for (const char* preamp : { "12", "tr", "gr", "p1", "73", "25", "red", "4k" })
            cases.push_back ({ S::pre, std::string ("model-") + preamp + "-" + state + ".png", 246, 205, Alpha::free });
    }
    // All three sizes keep the proportion 1056 to 510: 2112 x 1020 is that doubled, and 3520 /
    // 1056 = 1700 / 510. A size with another proportion would not fit the same layout scale.
    const std::pair<const char*, std::pair<int, int>> sizes[] = {
        { "compact", { 2112, 1020 } }, { "studio", { 2816, 1360 } }, { "large", { 3520, 1700 } }
    };
    // Five pictures for each size, fifteen in all; with the seventeen fixed entries, four LEDs and
    // twenty-four buttons the list has sixty cases.
    for (const auto& [name, size] : sizes)
    {
        const std::string suffix = std::string ("-") + name + ".png";
        cases.push_back ({ S::pre, "surface" + suffix, size.first, size.second, Alpha::none });
        cases.push_back ({ S::pre, "options" + suffix, size.first, size.second, Alpha::none });
        cases.push_back ({ S::pre, "header" + suffix, size.first, size.second, Alpha::required });
        cases.push_back ({ S::bus, "surface" + suffix, size.first, size.second, Alpha::none });
        cases.push_back ({ S::bus, "optionsHeader" + suffix, size.first, size.second, Alpha::required });
    }
    return cases;
}

class EmbeddedPicture : public testing::TestWithParam<PictureCase>
{
};

TEST_P (EmbeddedPicture, DecodesAtItsSizeWithTheAlphaItNeeds)
{
    const auto& expected = GetParam();
    const auto image = decodeEmbeddedPicture (expected.set, expected.fileName);
    // Stops the case here, since a null image has no size or alpha worth comparing.
    ASSERT_TRUE (image.isValid()) << "missing or undecodable";
    EXPECT_EQ (image.getWidth(), expected.width);
    EXPECT_EQ (image.getHeight(), expected.height);
    // Only two of the three kinds are checked: a picture marked free passes with or without an
    // alpha channel.
    if (expected.alpha == Alpha::none)
        EXPECT_FALSE (image.hasAlphaChannel());
    if (expected.alpha == Alpha::required)
        EXPECT_TRUE (image.hasAlphaChannel());
}

std::string caseName (const testing::TestParamInfo<PictureCase>& info)
{
    // The set goes in front because both the PRE and the BUS have a "surface-compact.png", and
    // GoogleTest needs unique case names: they become Pre_surface_compact and Bus_surface_compact.
    // Taking off four characters relies on every name ending in ".png" or another extension of
    // that length.
    std::string name = (info.param.set == PictureSet::kit ? "Kit_" : info.param.set == PictureSet::pre ? "Pre_" : "Bus_")
                       + info.param.fileName.substr (0, info.param.fileName.size() - 4);
    // Case names may hold only letters, digits and underscores, so "model-4k-on" turns into
    // "model_4k_on". The cast matters because isalnum is undefined for a negative char.
    for (auto& c : name)
        if (! std::isalnum (static_cast<unsigned char> (c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P (Pictures, EmbeddedPicture, testing::ValuesIn (allPictures()), caseName);
} // namespace
} // namespace zarvek::test
