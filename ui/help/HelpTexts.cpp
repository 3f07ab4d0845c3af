/*
 * Turns a description of a control into the explanation shown for it in one of four languages.
 * textFor() builds a search key from the control's name and title, looks it up first in the
 * profile's entries and then in the built-in table, and falls back to the tooltip and then the
 * bubble title. Extra lines for named controls and for sliders are appended last. The bothEditors
 * constants are not in the built-in table, so they reach a bubble through a profile. The
 * translations are UTF-8 and are decoded in inLanguage().
 */
#include "ui/help/HelpTexts.h"

#include <algorithm>
#include <array>

namespace zarvek::help
{
namespace
{
    // The kit's own controls: the options page, the header, the menus. "PRESET"
    // before "RESET", and "RESET" before "METER": the first entry whose keyword
    // occurs in the key wins.
    const Entry kitEntries[] = {
        { { "REALTIME", "BOUNCE" },
          { "ECO saves CPU; NORMAL is the playback default; HIGH is the offline-bounce default. The host must report offline rendering.",
            "ECO spart CPU; NORMAL ist Standard bei Wiedergabe; HIGH ist Standard beim Offline-Bounce. Der Host muss Offline-Rendering melden.",
            "ECO économise le CPU ; NORMAL est le réglage de lecture ; HIGH celui du bounce hors ligne. L’hôte doit signaler le rendu hors ligne.",
            "ECO ahorra CPU; NORMAL es lo habitual en reproducción; HIGH en el bounce offline. El host debe indicar el renderizado offline." } },
        { { "BREATHE" },
          { "Optional mix breathing: OFF, restrained SOFT or stronger DEEP. Independent of ALIVE.",
            "Optionales Atmen des Mixes: OFF, zurückhaltendes SOFT oder stärkeres DEEP. Unabhängig von ALIVE.",
            "Respiration du mix en option : OFF, SOFT retenu ou DEEP plus fort. Indépendant d’ALIVE.",
            "Respiración opcional de la mezcla: OFF, SOFT contenido o DEEP más intenso. Independiente de ALIVE." } },
        { { "COLOUR" },
          { "Choose one of five metal colours. Sound stays the same.",
            "Eine von fünf Metallfarben wählen. Der Klang bleibt gleich.",
            "Choisissez l’une des cinq teintes de métal. Le son reste identique.",
            "Elige uno de los cinco colores de metal. El sonido no cambia." } },
        { { "LANGUAGE" },
          { "Language for welcome, introduction and Flying Help.",
            "Sprache für Willkommen, Einführung und Flying Help.",
            "Langue de l’accueil, de la visite et de l’aide contextuelle.",
            "Idioma de bienvenida, introducción y ayuda contextual." } },
        { { "SIZE" },
          { "Change the editor size; audio quality stays the same.",
            "Editorgröße ändern; die Audioqualität bleibt gleich.",
            "Change la taille de l’éditeur ; la qualité audio reste identique.",
            "Cambia el tamaño del editor; la calidad de audio no cambia." } },
        { { "PRESET" },
          { "Own presets: SAVE CURRENT AS, enter a name, SAVE. Recall with LOAD USER.",
            "Eigene Presets: SAVE CURRENT AS, Namen eingeben, SAVE. Abrufen mit LOAD USER.",
            "Presets personnels : SAVE CURRENT AS, saisissez un nom, SAVE. Rappel avec LOAD USER.",
            "Presets propios: SAVE CURRENT AS, escribe un nombre, SAVE. Recupéralos con LOAD USER." } },
        { { "RESET" },
          { "Clear peak holds and accumulated loudness history.",
            "Spitzenwert-Halter und gesammelte Lautheitshistorie löschen.",
            "Efface les maintiens de crête et l’historique de sonie accumulé.",
            "Borra las retenciones de pico y el historial de sonoridad acumulado." } },
        { { "METER" },
          { "Switch the meter display between level, loudness and stereo image.",
            "Anzeige zwischen Pegel, Lautheit und Stereobild umschalten.",
            "Bascule l’affichage entre niveau, sonie et image stéréo.",
            "Cambia el medidor entre nivel, sonoridad e imagen estéreo." } },
        { { "HELP" },
          { "Toggle short hints at the control you use. Language is in Options.",
            "Kurze Hinweise am benutzten Regler ein- oder ausschalten. Die Sprache steht in den Optionen.",
            "Active ou coupe de courtes aides sur la commande utilisée. La langue est dans les options.",
            "Activa o desactiva breves ayudas en el control que usas. El idioma está en Opciones." } },
        { { "INTRODUCTION" },
          { "Four short tips at actual controls. Skip at any time; sound stays unchanged.",
            "Vier kurze Tipps an echten Reglern. Jederzeit überspringbar; der Klang bleibt unverändert.",
            "Quatre courtes astuces sur de vraies commandes. Passez à tout moment ; le son reste inchangé.",
            "Cuatro breves consejos en controles reales. Sáltalos cuando quieras; el sonido no cambia." } },
        { { "OPTIONS" },
          { "Audio quality, window size, metal colours and help language.",
            "Audioqualität, Fenstergröße, Metallfarben und Hilfesprache.",
            "Qualité audio, taille de fenêtre, teintes de métal et langue de l’aide.",
            "Calidad de audio, tamaño de ventana, colores de metal e idioma de la ayuda." } },
        { { "CLOSE" },
          { "Return to the plugin.",
            "Zurück zum Plugin.",
            "Retour au plugin.",
            "Volver al plugin." } },
        { { "PRODUCT INFORMATION" },
          { "Open version, plugin format, links, legal notices, PDF manual and Copy System Info.",
            "Version, Plugin-Format, Links, rechtliche Hinweise, PDF-Handbuch und Systeminfo kopieren.",
            "Ouvre version, format du plugin, liens, mentions légales, manuel PDF et Copier les infos système.",
            "Abre versión, formato del plugin, enlaces, avisos legales, manual PDF y Copiar información del sistema." } },
    };

    // Added by textFor() below the explanation of every slider, whichever source that explanation
    // came from. The strings stand in the order of the language numbers, English first.
    constexpr Translations sliderNote {
        "Drag to adjust; Shift for fine control. Double-click: INIT.",
        "Ziehen zum Einstellen; Shift für Feineinstellung. Doppelklick: INIT.",
        "Glissez pour régler ; Maj pour affiner. Double-clic : INIT.",
        "Arrastra para ajustar; Mayús para ajuste fino. Doble clic: INIT.",
    };

    // The search goes entry by entry and accepts a keyword found anywhere in the key, so table
    // order decides and not how well a keyword fits. The key "RESET METER" contains two built-in
    // keywords and gets the RESET text, because that entry stands earlier. The comparison is
    // case-sensitive, so keywords have to be upper case like the key. Null keywords are skipped.
    // The returned pointer refers into the table searched and is valid as long as that table.
    template <typename Entries>
    const Entry* firstIn (const Entries& entries, const juce::String& key)
    {
        for (const auto& entry : entries)
            for (const char* keyword : entry.keywords)
                if (keyword != nullptr && key.contains (keyword))
                    return &entry;
        return nullptr;
    }

    const Entry* findEntry (const juce::String& key, const Profile& profile)
    {
        // The profile comes first so that its text can replace a built-in one. A broad keyword
        // there hides more than its namesake: "SET" would catch keys with PRESET and RESET before
        // the built-in table is reached.
        const auto* own = firstIn (profile.entries, key);
        return own != nullptr ? own : firstIn (kitEntries, key);
    }
} // namespace

namespace bothEditors
{
// Texts without keywords, so the search cannot find them on their own; they have to be placed in
// an entry or a note that says which control they belong to.
const Translations drive {
    "Input drive into the circuit: more level produces stronger colour and saturation.",
    "Eingangspegel in die Schaltung: mehr Pegel ergibt stärkere Färbung und Sättigung.",
    "Niveau d’entrée dans le circuit : plus de niveau donne plus de couleur et de saturation.",
    "Nivel de entrada al circuito: más nivel da más color y saturación.",
};

// The bare "MATCH" also catches longer names such as "LEVEL MATCH". OUTPUT stands only in the
// explanation, and explanations are not searched.
const Entry gainMatch {
    { "MATCH" },
    { "Measures once, adjusts OUTPUT, then stops. Play audio; click again to cancel.",
      "Misst einmal, gleicht OUTPUT an und stoppt. Audio abspielen; erneut klicken bricht ab.",
      "Mesure une fois, règle OUTPUT puis s’arrête. Lancez l’audio ; recliquez pour annuler.",
      "Mide una vez, ajusta OUTPUT y termina. Reproduce audio; otro clic cancela." },
};

// Either keyword is enough. Keywords match inside words too, so a control named "DISCONNECT" would
// also get this text unless an earlier entry claims it.
const Entry consoleAssignment {
    { "CONNECT", "CONSOLE GROUP" },
    { "Assign PREs to a BUS. MODEL LINK optionally follows circuit choices; PROTECT keeps individual PRE models.",
      "PREs einem BUS zuordnen. MODEL LINK folgt auf Wunsch der Schaltungswahl; PROTECT behält eigene PRE-Modelle.",
      "Attribue des PRE à un BUS. MODEL LINK suit au besoin les choix de circuit ; PROTECT garde les modèles propres à chaque PRE.",
      "Asigna PRE a un BUS. MODEL LINK sigue opcionalmente la elección de circuito; PROTECT conserva los modelos de cada PRE." },
};

// The blank is part of the keyword. Since the key joins name and title with a blank, a control
// named "MIX" with the title "LINK" matches as well.
const Entry mixLink {
    { "MIX LINK" },
    { "Enable shared console-load interaction in this group. Assign PREs with CONNECT; CONSOLE LOAD in BUS sets the load.",
      "Gemeinsame Konsolenlast-Wechselwirkung in dieser Gruppe einschalten. PREs mit CONNECT zuordnen; CONSOLE LOAD im BUS stellt die Last ein.",
      "Active l’interaction de charge console partagée dans ce groupe. Attribuez les PRE avec CONNECT ; CONSOLE LOAD du BUS règle la charge.",
      "Activa la interacción de carga de consola compartida en este grupo. Asigna PRE con CONNECT; CONSOLE LOAD en el BUS ajusta la carga." },
};

// A key holding both "OUTPUT" and "MATCH" fits this entry and gainMatch; in a profile with both,
// the one listed first wins.
const Entry output {
    { "OUTPUT" },
    { "Final output trim. LEVEL MATCH can set this once against the input.",
      "Abschließende Ausgangsanpassung. LEVEL MATCH kann sie einmalig am Eingang ausrichten.",
      "Réglage final de sortie. LEVEL MATCH peut l’ajuster une fois d’après l’entrée.",
      "Ajuste final de salida. LEVEL MATCH puede fijarlo una vez respecto a la entrada." },
};
} // namespace bothEditors

int clampLanguage (int language)
{
    // Relies on english being the lowest language number and spanish the highest. Numbers below
    // the range give English and those above it Spanish; a language added after Spanish would need
    // the upper bound moved.
    return std::clamp (language, (int) english, (int) spanish);
}

juce::String inLanguage (const Translations& texts, int language)
{
    // fromUTF8 is needed because the literals hold umlauts and accents, which juce::String's plain
    // char constructor does not decode. Clamping here keeps the index within the table for direct
    // callers as well, such as the overlay's button labels.
    return juce::String::fromUTF8 (texts[(std::size_t) clampLanguage (language)]);
}

juce::String textFor (const Subject& subject, int language, const Profile& profile)
{
    language = clampLanguage (language);
    // The button text is not part of the key, so a button known only by its text gets no match
    // from it. The name "Meter" with the title "Meter view" gives "METER METER VIEW"; an empty
    // title leaves a trailing blank, which does not disturb a search for a keyword such as
    // "METER".
    const auto key = (subject.name + " " + subject.title).toUpperCase();

    juce::String result;
    if (const auto* entry = findEntry (key, profile))
    {
        result = inLanguage (entry->texts, language);
        // Lets buttons that share one explanation differ: with the button text "DEEP" the result
        // starts with "DEEP: ".
        if (entry->prefixButtonText)
            result = subject.buttonText + ": " + result;
    }
    else
    {
        // The tooltip is used as it stands, whatever the language, and only when no entry matched.
        result = subject.tooltip;
    }

    // With neither an entry nor a tooltip the bubble repeats its title rather than staying blank.
    // This has to run before the notes, since an appended line would make the result non-empty.
    if (result.isEmpty())
        result = subject.bubbleTitle;

    // Unlike the keyword search, this compares the whole name including its case, so "Drive" does
    // not get a note meant for "DRIVE". The loop does not stop at a match: several notes for one
    // control are added in profile order.
    for (const auto& note : profile.notes)
        if (subject.name == note.controlName)
            result << "\n" << inLanguage (note.texts, language);

    // Comes last, so a slider with an entry and one note reads as explanation, note and dragging
    // hint, each starting on its own line.
    if (subject.isSlider)
        result << "\n" << inLanguage (sliderNote, language);

    return result;
}
} // namespace zarvek::help
