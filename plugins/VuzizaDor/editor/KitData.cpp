/*
 * Supplies the BUS editor's fixed interface data: the captions painted on its surface, its help
 * texts and the geometry of its options page. Each public function builds its table on the first
 * call and returns a reference to that one object, so paint() can ask for the captions every time
 * without building them again. The coordinates are in design units and need scaling to the window
 * before they are drawn, as paint() does for the captions.
 */
#include "KitData.h"

namespace zarvek::bus::kitData
{
namespace
{
    // Used for BUS DRIVE and OUTPUT, the two knobs that isBigKnob() picks by index in the layout
    // code. If another knob becomes a big one, both places have to change.
    constexpr float bigKnobCaptionHeight = 18.0f;
    constexpr float captionHeight = 16.0f;
    constexpr float headingHeight = 16.0f, labelHeight = 15.0f;
    // Height of the box a caption is given on the options page, not of its letters, which are 16
    // or 15 high. A label at y = 183 therefore ends at 207, just above the knobs that start at
    // 210.
    constexpr float optionsCaptionRow = 24.0f;

    // Makes the caption of a whole group, such as AUDIO QUALITY. Callers give the left edge, top
    // and width; the row height and text height are fixed here so that the headings stay alike.
    OptionsLayout::Caption heading (const char* text, float x, float y, float w)
    {
        // The final flag is true for headings and false for labels, and is the only difference
        // between the two besides the text height.
        return { text, { x, y, w, optionsCaptionRow }, headingHeight, true };
    }

    // Makes the caption of a single control or row inside a group, such as REALTIME under AUDIO
    // QUALITY.
    OptionsLayout::Caption label (const char* text, float x, float y, float w)
    {
        return { text, { x, y, w, optionsCaptionRow }, labelHeight, false };
    }
} // namespace

// The big knobs' and the meters' caption places are the PRE's.
const std::vector<PanelCaption>& panelCaptions()
{
    // The places mirror each other around x = 528, the centre of IRON: CONSOLE LOAD is centred at
    // 377 and GLUE at 679, each 151 away, and the two meter captions at 240.5 and 815.5, each
    // 287.5 away. Move a pair together to keep the panel even. The knob names are also written in
    // texts::knobs, so a renamed knob needs both changed.
    static const std::vector<PanelCaption> captions {
        { { 52, 159, 149, 24 }, "BUS DRIVE", bigKnobCaptionHeight },
        { { 854, 159, 149, 24 }, "OUTPUT", bigKnobCaptionHeight },
        { { 317, 170, 120, 24 }, "CONSOLE LOAD", captionHeight },
        { { 478, 160, 100, 24 }, "IRON", captionHeight },
        { { 629, 170, 100, 24 }, "GLUE", captionHeight },
        { { 187, 151, 107, 24 }, "IN PK / RMS", captionHeight },
        { { 762, 151, 107, 24 }, "OUT PK / RMS", captionHeight },
    };
    // The vector lives until the program ends, so callers may keep the reference.
    return captions;
}

// Pairs control names with help in four languages. An entry written out here has its key first and
// then its texts in the order English, German, French, Spanish; a new entry must keep that order,
// since nothing in the table marks the language. Entries from help::bothEditors are shared, so an
// edit there is not limited to this editor. DRIVE mixes the two: its key is given here and its
// texts are shared.
const help::Profile& helpProfile()
{
    // Longer names stand ahead of the shorter ones they contain: PRE ALIVE and BUS ALIVE before
    // ALIVE, PRE DRIVE before DRIVE. Keep that order when adding entries, as a search that accepts
    // the first partial match would depend on it. The INIT figures are plain text: a new factory
    // value for GLUE, now given as 55%, means editing all four languages. For PRE ALIVE and BUS
    // ALIVE the tooltips in texts::optionsKnobs repeat the figure as well.
    static const help::Profile profile {
        { "BUS DRIVE", "Connect PREs", "GLUE", "Console A/B" },
        {
            { { "PRE ALIVE" },
              { "Dose supply response and stereo movement in connected PREs. Enable ALIVE in those PREs. INIT 150%.",
                "Versorgungsreaktion und Stereobewegung verbundener PREs dosieren. Dort ALIVE einschalten. INIT 150%.",
                "Dose la réaction d’alimentation et la variation stéréo des PRE connectés. Activez leur ALIVE. INIT 150%.",
                "Regula la reacción de alimentación y variación estéreo de los PRE conectados. Activa su ALIVE. INIT 150%." } },
            { { "BUS ALIVE" },
              { "BUS variation. Requires ALIVE on and GLUE above zero. INIT 100%.",
                "BUS-Variation. Braucht ALIVE an und GLUE über null. INIT 100%.",
                "Variation du BUS. Nécessite ALIVE activé et GLUE au-dessus de zéro. INIT 100%.",
                "Variación del BUS. Requiere ALIVE activo y GLUE por encima de cero. INIT 100%." } },
            { { "ALIVE" },
              { "Adds movement to GLUE. Set GLUE above zero; adjust BUS ALIVE in Options.",
                "Bringt Bewegung in GLUE. GLUE über null stellen; BUS ALIVE in den Optionen einstellen.",
                "Anime GLUE. Réglez GLUE au-dessus de zéro ; ajustez BUS ALIVE dans les options.",
                "Añade movimiento a GLUE. Sube GLUE por encima de cero; ajusta BUS ALIVE en Opciones." } },
            help::bothEditors::gainMatch,
            { { "CONSOLE A/B" },
              { "Compare original and processed across this BUS and its connected PREs. Other groups stay unchanged.",
                "Original und bearbeitet für diesen BUS und seine verbundenen PREs vergleichen. Andere Gruppen bleiben unverändert.",
                "Compare l’original et le traité sur ce BUS et ses PRE connectés. Les autres groupes restent inchangés.",
                "Compara original y procesado en este BUS y sus PRE conectados. Los demás grupos no cambian." } },
            { { "MODEL LINK" },
              { "When on, model-key clicks reach unprotected PREs in this group. Turning on changes no models. APPLY saves.",
                "Wenn an, erreichen Klicks auf Modelltasten ungeschützte PREs dieser Gruppe. Einschalten ändert keine Modelle. APPLY speichert.",
                "Activé, un clic sur une touche de modèle atteint les PRE non protégés de ce groupe. L’activation ne change aucun modèle. APPLY enregistre.",
                "Activado, los clics en las teclas de modelo llegan a los PRE no protegidos de este grupo. Activarlo no cambia ningún modelo. APPLY guarda." } },
            { { "PROTECTION" },
              { "Keep this PRE model independent of MODEL LINK. MIX LINK and A/B still include it. APPLY saves.",
                "Das Modell dieses PRE unabhängig von MODEL LINK halten. MIX LINK und A/B schließen es weiter ein. APPLY speichert.",
                "Garde le modèle de ce PRE indépendant de MODEL LINK. MIX LINK et A/B l’incluent toujours. APPLY enregistre.",
                "Mantiene el modelo de este PRE independiente de MODEL LINK. MIX LINK y A/B lo siguen incluyendo. APPLY guarda." } },
            { { "MEMBERSHIP" },
              { "Tick to connect, untick to disconnect. APPLY confirms; CLOSE discards pending changes.",
                "Anhaken verbindet, Abhaken trennt. APPLY bestätigt; CLOSE verwirft offene Änderungen.",
                "Cochez pour connecter, décochez pour déconnecter. APPLY confirme ; CLOSE annule les changements en attente.",
                "Marca para conectar, desmarca para desconectar. APPLY confirma; CLOSE descarta los cambios pendientes." } },
            { { "SELECT ALL PRES" },
              { "Select all available PREs, then APPLY. Other consoles stay unchanged. CLOSE cancels.",
                "Alle verfügbaren PREs wählen, dann APPLY. Andere Konsolen bleiben unverändert. CLOSE bricht ab.",
                "Sélectionne tous les PRE disponibles, puis APPLY. Les autres consoles restent inchangées. CLOSE annule.",
                "Selecciona todos los PRE disponibles y luego APPLY. Las demás consolas no cambian. CLOSE cancela." } },
            { { "REFRESH" },
              { "Refresh the list of available PREs.",
                "Liste der verfügbaren PREs aktualisieren.",
                "Actualise la liste des PRE disponibles.",
                "Actualiza la lista de PRE disponibles." } },
            { { "APPLY" },
              { "Apply the selected connections, MODEL LINK and protection changes.",
                "Gewählte Verbindungen, MODEL LINK und Schutzänderungen übernehmen.",
                "Applique les connexions choisies, MODEL LINK et les changements de protection.",
                "Aplica las conexiones elegidas, MODEL LINK y los cambios de protección." } },
            help::bothEditors::consoleAssignment,
            help::bothEditors::mixLink,
            { { "GLUE" },
              { "Parallel compression: more density while retaining dry transients. ALIVE animates this compression. INIT 55%.",
                "Parallelkompression: mehr Dichte, trockene Transienten bleiben erhalten. ALIVE belebt diese Kompression. INIT 55%.",
                "Compression parallèle : plus de densité en gardant les transitoires secs. ALIVE anime cette compression. INIT 55%.",
                "Compresión paralela: más densidad conservando los transitorios secos. ALIVE anima esta compresión. INIT 55%." } },
            { { "CONSOLE LOAD" },
              { "Console operating load and shared supply interaction. INIT 50%.",
                "Betriebslast der Konsole und gemeinsame Versorgungswechselwirkung. INIT 50%.",
                "Charge de fonctionnement de la console et interaction d’alimentation partagée. INIT 50%.",
                "Carga de trabajo de la consola e interacción de alimentación compartida. INIT 50%." } },
            { { "PRE DRIVE" },
              { "Drives connected PREs with inverse output compensation. 0 dB is neutral.",
                "Treibt verbundene PREs mit gegenläufiger Ausgangskompensation an. 0 dB ist neutral.",
                "Attaque les PRE connectés avec une compensation inverse en sortie. 0 dB est neutre.",
                "Excita los PRE conectados con compensación inversa de salida. 0 dB es neutro." } },
            { { "DRIVE" }, help::bothEditors::drive },
            help::bothEditors::output,
            { { "CHARACTER" },
              { "OPEN: headroom. IRON: transformer weight. PUNCH: faster envelope. The IRON knob separately sets its amount.",
                "OPEN: Reserve. IRON: Übertragergewicht. PUNCH: schnellere Hüllkurve. Der IRON-Regler stellt die Menge separat ein.",
                "OPEN : marge. IRON : poids du transformateur. PUNCH : enveloppe plus rapide. Le bouton IRON règle sa quantité à part.",
                "OPEN: margen. IRON: peso del transformador. PUNCH: envolvente más rápida. El mando IRON ajusta su cantidad por separado." } },
            { { "IRON" },
              { "Amount of transformer character; separate from the IRON character button.",
                "Menge des Übertragercharakters; unabhängig von der IRON-Charaktertaste.",
                "Quantité de caractère transformateur ; indépendante de la touche de caractère IRON.",
                "Cantidad de carácter de transformador; independiente del botón de carácter IRON." } },
            { { "SWEET" },
              { "Broad smile EQ: low weight, cleaner low mids and open highs. Amount is in Options.",
                "Breiter Smile-EQ: Gewicht im Bass, sauberere untere Mitten und offene Höhen. Die Menge steht in den Optionen.",
                "EQ en sourire large : poids dans le grave, bas-médium plus propre et aigus ouverts. La quantité est dans les options.",
                "EQ de sonrisa amplia: peso en graves, medios bajos más limpios y agudos abiertos. La cantidad está en Opciones." } },
        },
        {},
    };
    return profile;
}

// Describes the options page as three columns starting at x = 62, 348 and 642. Boxes and captions
// are separate entries with no link between them, so moving a control means moving its caption
// too. For instance the REALTIME label covers y = 177 to 201 and its row of boxes starts at 205.
const OptionsLayout& optionsLayout()
{
    // The three rows with step 118 belong to WINDOW SIZE, REALTIME and BOUNCE, in that order.
    // Boxes 108 wide start at 642, 760 and 878, so a third one ends at 986, the right edge of the
    // headings above. In the BREATHE row a step of 84 puts the third box at 516, ending at 596.
    // The last list holds the dividing lines as start and end points; the first upright one stops
    // at 393, short of the horizontal one at 405.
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
