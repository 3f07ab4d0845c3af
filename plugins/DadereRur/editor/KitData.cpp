#include "KitData.h"

namespace zarvek::pre::kitData
{
namespace
{
    constexpr float bigKnobCaptionHeight = 18.0f;
    constexpr float captionHeight = 16.0f;
    constexpr float optionsCaptionHeight = 16.0f;
} // namespace

const std::vector<PanelCaption>& panelCaptions()
{
    static const std::vector<PanelCaption> captions {
        { { 52, 159, 149, 24 }, "INPUT", bigKnobCaptionHeight },
        { { 854, 159, 149, 24 }, "OUTPUT", bigKnobCaptionHeight },
        { { 400, 173, 256, 23 }, "PREAMP PALETTE", captionHeight },
        { { 187, 151, 107, 24 }, "IN PEAK", captionHeight },
        { { 762, 151, 107, 24 }, "OUT PEAK", captionHeight },
        { { 76, 415, 62, 24 }, "LOW CUT", captionHeight },
        { { 340, 415, 70, 24 }, "SLOPE", captionHeight },
        { { 645, 415, 55, 24 }, "MIX", captionHeight },
    };
    return captions;
}

const help::Profile& helpProfile()
{
    // The big knobs sit over the peak meters, which the note explains.
    static const help::Translations peakNote {
        "IN PEAK / OUT PEAK: maximum channel peak; paired columns repeat the same peak, not separate L/R or RMS.",
        "IN PEAK / OUT PEAK: höchste Kanalspitze; die Spaltenpaare wiederholen dieselbe Spitze, nicht getrennt L/R oder RMS.",
        "IN PEAK / OUT PEAK : crête maximale des canaux ; les colonnes jumelles répètent la même crête, pas L/R séparés ni RMS.",
        "IN PEAK / OUT PEAK: pico máximo de canal; las columnas emparejadas repiten el mismo pico, no L/R separados ni RMS.",
    };
    static const help::Profile profile {
        { "INPUT", "CIRCUIT", "HEADER MIX LINK", "GAIN MATCH" },
        {},
        { { "INPUT", peakNote }, { "OUTPUT", peakNote } },
    };
    return profile;
}

const OptionsLayout& optionsLayout()
{
    static const OptionsLayout layout {
        { 348, 341, 361, 36 },
        { { 347, 414, 110, 44 }, 126 },
        { { 356, 205, 110, 51 }, 117 },
        { { 356, 282, 110, 51 }, 117 },
        std::nullopt,
        std::nullopt,
        std::nullopt,
        {
            { "AUDIO QUALITY", { 356, 153, 344, 24 }, optionsCaptionHeight, false },
            { "REALTIME", { 356, 181, 344, 22 }, optionsCaptionHeight, false },
            { "BOUNCE", { 356, 258, 344, 22 }, optionsCaptionHeight, false },
            { "WINDOW SIZE", { 347, 384, 362, 21 }, optionsCaptionHeight, false },
        },
        {},
    };
    return layout;
}
} // namespace zarvek::pre::kitData
