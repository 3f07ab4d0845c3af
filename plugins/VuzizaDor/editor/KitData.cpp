#include "KitData.h"

namespace zarvek::bus::kitData
{
namespace
{
    constexpr float bigKnobCaptionHeight = 18.0f;
    constexpr float captionHeight = 16.0f;
    constexpr float headingHeight = 16.0f, labelHeight = 15.0f;
    constexpr float optionsCaptionRow = 24.0f;

    OptionsLayout::Caption heading (const char* text, float x, float y, float w)
    {
        return { text, { x, y, w, optionsCaptionRow }, headingHeight, true };
    }

    OptionsLayout::Caption label (const char* text, float x, float y, float w)
    {
        return { text, { x, y, w, optionsCaptionRow }, labelHeight, false };
    }
} // namespace

// The big knobs' and the meters' caption places are the PRE's.
const std::vector<PanelCaption>& panelCaptions()
{
    static const std::vector<PanelCaption> captions {
        { { 52, 159, 149, 24 }, "BUS DRIVE", bigKnobCaptionHeight },
        { { 854, 159, 149, 24 }, "OUTPUT", bigKnobCaptionHeight },
        { { 317, 170, 120, 24 }, "CONSOLE LOAD", captionHeight },
        { { 478, 160, 100, 24 }, "IRON", captionHeight },
        { { 629, 170, 100, 24 }, "GLUE", captionHeight },
        { { 187, 151, 107, 24 }, "IN PK / RMS", captionHeight },
        { { 762, 151, 107, 24 }, "OUT PK / RMS", captionHeight },
    };
    return captions;
}

const help::Profile& helpProfile()
{
    static const help::Profile profile {
        { "BUS DRIVE", "Connect PREs", "GLUE", "Console A/B" },
        { { "ALIVE",
            { "Adds movement to GLUE. Set GLUE above zero; adjust BUS ALIVE in Options.",
              "Bringt Bewegung in GLUE. GLUE über null stellen; BUS ALIVE in den Optionen einstellen.",
              "Anime GLUE. Réglez GLUE au-dessus de zéro ; ajustez BUS ALIVE dans les options.",
              "Añade movimiento a GLUE. Sube GLUE por encima de cero; ajusta BUS ALIVE en Opciones." } } },
        {},
    };
    return profile;
}

const OptionsLayout& optionsLayout()
{
    static const OptionsLayout layout {
        { 62, 355, 246, 36 },
        { { 642, 411, 108, 44 }, 118 },
        { { 642, 205, 108, 44 }, 118 },
        { { 642, 282, 108, 44 }, 118 },
        juce::Rectangle<float> { 194, 420, 110, 44 },
        OptionsLayout::Row { { 348, 351, 80, 44 }, 84 },
        OptionsLayout::KnobPlaces { { 194, 210, 116, 105 }, { 62, 210, 116, 105 }, { 348, 210, 116, 105 },
                                    { 480, 210, 116, 105 }, { 100, 22 } },
        {
            heading ("CONNECTED PREs", 62, 149, 246),
            heading ("BUS CHARACTER", 348, 149, 248),
            heading ("AUDIO QUALITY", 642, 149, 344),
            label ("PRE ALIVE", 55, 183, 130),
            label ("PRE DRIVE", 187, 183, 130),
            label ("BUS ALIVE", 341, 183, 130),
            label ("SWEET AMOUNT", 470, 183, 136),
            label ("CONSOLE", 62, 327, 246),
            label ("BREATHE", 348, 323, 248),
            label ("REALTIME", 642, 177, 344),
            label ("BOUNCE", 642, 254, 344),
            heading ("WINDOW SIZE", 642, 377, 344),
            label ("METERS", 62, 430, 116),
        },
        { { 326, 153, 326, 393 }, { 620, 153, 620, 464 }, { 62, 405, 596, 405 }, { 642, 354, 986, 354 } },
    };
    return layout;
}
} // namespace zarvek::bus::kitData
