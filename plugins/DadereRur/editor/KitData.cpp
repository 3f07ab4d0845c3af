/*
 * Supplies the PRE editor's fixed interface data: panel captions, help texts in four languages and
 * the geometry of the options page. Each function holds its table in a function-local static,
 * built on the first call and handed out by const reference, so a caller may keep the reference
 * while the program runs. The tables are filled by position, so the order of the values has to
 * follow the members of the types they fill.
 */
#include "KitData.h"

namespace zarvek::pre::kitData
{
namespace
{
    // Given to each caption beside its box, so a change here leaves the boxes where they are.
    // INPUT and OUTPUT take the larger height.
    constexpr float bigKnobCaptionHeight = 18.0f;
    constexpr float captionHeight = 16.0f;
    constexpr float optionsCaptionHeight = 16.0f;
} // namespace

// The side captions mirror each other: INPUT starts at 52 and OUTPUT ends at 854 + 149 = 1003; IN
// PEAK starts at 187 and OUT PEAK ends at 762 + 107 = 869. Both pairs centre within half a unit of
// 528, the middle of PREAMP PALETTE (400 + 256 / 2), so a shift on one side needs the opposite
// shift on the other.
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

// Texts stand in the order English, German, French, Spanish, and a change of meaning has to be
// made in all four. The help::bothEditors entries are defined outside this table, so their wording
// is not edited here.
const help::Profile& helpProfile()
{
    // The big knobs sit over the peak meters, which the note explains.
    static const help::Translations peakNote {
        "IN PEAK / OUT PEAK: maximum channel peak; paired columns repeat the same peak, not separate L/R or RMS.",
        "IN PEAK / OUT PEAK: höchste Kanalspitze; die Spaltenpaare wiederholen dieselbe Spitze, nicht getrennt L/R oder RMS.",
        "IN PEAK / OUT PEAK : crête maximale des canaux ; les colonnes jumelles répètent la même crête, pas L/R séparés ni RMS.",
        "IN PEAK / OUT PEAK: pico máximo de canal; las columnas emparejadas repiten el mismo pico, no L/R separados ni RMS.",
    };
    // Of the entries written out here, only CIRCUIT sets the trailing flag; the others leave it at
    // its default. The last list gives INPUT and OUTPUT the same peakNote.
    static const help::Profile profile {
        { "INPUT", "CIRCUIT", "HEADER MIX LINK", "GAIN MATCH" },
        {
            { { "ALIVE" },
              { "Add subtle supply response and stereo movement. In a connected console, set the strength with PRE ALIVE in BUS Options.",
                "Feine Versorgungsreaktion und Stereobewegung hinzufügen. In einer verbundenen Konsole die Stärke mit PRE ALIVE in den BUS-Optionen einstellen.",
                "Ajoute une légère réaction d’alimentation et une variation stéréo. Dans une console connectée, réglez l’intensité avec PRE ALIVE dans les options du BUS.",
                "Añade una sutil reacción de alimentación y variación estéreo. En una consola conectada, ajusta la intensidad con PRE ALIVE en las opciones del BUS." } },
            help::bothEditors::gainMatch,
            help::bothEditors::consoleAssignment,
            help::bothEditors::mixLink,
            { { "INPUT" }, help::bothEditors::drive },
            help::bothEditors::output,
            { { "HEADROOM" },
              { "Circuit operating margin. Lower values reach saturation earlier.",
                "Arbeitsreserve der Schaltung. Niedrigere Werte sättigen früher.",
                "Marge de fonctionnement du circuit. Des valeurs basses saturent plus tôt.",
                "Margen de trabajo del circuito. Valores bajos saturan antes." } },
            { { "TEXTURE" },
              { "Amount of the selected circuit’s harmonic texture.",
                "Anteil der harmonischen Textur der gewählten Schaltung.",
                "Quantité de texture harmonique du circuit choisi.",
                "Cantidad de textura armónica del circuito elegido." } },
            { { "CIRCUIT" },
              { "Select this PRE circuit. Protected PREs keep independent model choices.",
                "Dieses PRE-Modell wählen. Geschützte PREs behalten ihre eigene Modellwahl.",
                "Choisit ce circuit PRE. Les PRE protégés conservent leurs modèles indépendants.",
                "Selecciona este circuito PRE. Los PRE protegidos conservan sus modelos independientes." },
              true },
            { { "LOW CUT", "SLOPE" },
              { "Removes low frequencies. 6 is broad, 12 adds punch, BES keeps transients smooth. Frequency only acts when ON.",
                "Entfernt tiefe Frequenzen. 6 ist breit, 12 gibt Punch, BES hält Transienten weich. Die Frequenz wirkt nur bei ON.",
                "Retire les basses fréquences. 6 est large, 12 ajoute du punch, BES garde des transitoires doux. La fréquence n’agit qu’en position ON.",
                "Elimina las frecuencias graves. 6 es amplio, 12 añade pegada, BES mantiene los transitorios suaves. La frecuencia solo actúa con ON." } },
            { { "MIX" },
              { "Blend of the processed PRE and its dry input.",
                "Mischung aus bearbeitetem PRE und trockenem Eingang.",
                "Mélange du PRE traité et de son entrée sèche.",
                "Mezcla del PRE procesado y su entrada seca." } },
        },
        { { "INPUT", peakNote }, { "OUTPUT", peakNote } },
    };
    return profile;
}

const OptionsLayout& optionsLayout()
{
    // The rows stack without overlap: REALTIME ends at 181 + 22 = 203 and its row starts at 205,
    // BOUNCE ends at 280 and its row starts at 282. Widths fit three cells to a row: 356 + 2 x 117
    // + 110 = 700, the right edge of the 344-wide captions, and 347 + 2 x 126 + 110 = 709, the
    // right edge of WINDOW SIZE.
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
