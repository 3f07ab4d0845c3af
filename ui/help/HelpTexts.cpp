#include "ui/help/HelpTexts.h"

#include <algorithm>
#include <array>

namespace zarvek::help
{
namespace
{
    struct Entry
    {
        std::array<const char*, 2> keywords; ///< one or two alternatives, upper case
        Translations texts;
        bool prefixButtonText = false; ///< "CIRCUIT": the badge's own name first
    };

    constexpr Translations driveTexts {
        "Input drive into the circuit: more level produces stronger colour and saturation.",
        "Eingangspegel in die Schaltung: mehr Pegel ergibt stärkere Färbung und Sättigung.",
        "Niveau d’entrée dans le circuit : plus de niveau donne plus de couleur et de saturation.",
        "Nivel de entrada al circuito: más nivel da más color y saturación.",
    };

    // The first entry whose keyword occurs in the key wins, so keywords that
    // contain others come first: "PRE ALIVE" before "ALIVE", "PRESET" before
    // "RESET", "MIX LINK" before "MIX", "PRE DRIVE" before "DRIVE".
    const Entry entries[] = {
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
          { "Add subtle supply response and stereo movement. In a connected console, set the strength with PRE ALIVE in BUS Options.",
            "Feine Versorgungsreaktion und Stereobewegung hinzufügen. In einer verbundenen Konsole die Stärke mit PRE ALIVE in den BUS-Optionen einstellen.",
            "Ajoute une légère réaction d’alimentation et une variation stéréo. Dans une console connectée, réglez l’intensité avec PRE ALIVE dans les options du BUS.",
            "Añade una sutil reacción de alimentación y variación estéreo. En una consola conectada, ajusta la intensidad con PRE ALIVE en las opciones del BUS." } },
        { { "MATCH" },
          { "Measures once, adjusts OUTPUT, then stops. Play audio; click again to cancel.",
            "Misst einmal, gleicht OUTPUT an und stoppt. Audio abspielen; erneut klicken bricht ab.",
            "Mesure une fois, règle OUTPUT puis s’arrête. Lancez l’audio ; recliquez pour annuler.",
            "Mide una vez, ajusta OUTPUT y termina. Reproduce audio; otro clic cancela." } },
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
        { { "CONNECT", "CONSOLE GROUP" },
          { "Assign PREs to a BUS. MODEL LINK optionally follows circuit choices; PROTECT keeps individual PRE models.",
            "PREs einem BUS zuordnen. MODEL LINK folgt auf Wunsch der Schaltungswahl; PROTECT behält eigene PRE-Modelle.",
            "Attribue des PRE à un BUS. MODEL LINK suit au besoin les choix de circuit ; PROTECT garde les modèles propres à chaque PRE.",
            "Asigna PRE a un BUS. MODEL LINK sigue opcionalmente la elección de circuito; PROTECT conserva los modelos de cada PRE." } },
        { { "MIX LINK" },
          { "Enable shared console-load interaction in this group. Assign PREs with CONNECT; CONSOLE LOAD in BUS sets the load.",
            "Gemeinsame Konsolenlast-Wechselwirkung in dieser Gruppe einschalten. PREs mit CONNECT zuordnen; CONSOLE LOAD im BUS stellt die Last ein.",
            "Active l’interaction de charge console partagée dans ce groupe. Attribuez les PRE avec CONNECT ; CONSOLE LOAD du BUS règle la charge.",
            "Activa la interacción de carga de consola compartida en este grupo. Asigna PRE con CONNECT; CONSOLE LOAD en el BUS ajusta la carga." } },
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
        { { "DRIVE" }, driveTexts },
        { { "INPUT" }, driveTexts },
        { { "OUTPUT" },
          { "Final output trim. LEVEL MATCH can set this once against the input.",
            "Abschließende Ausgangsanpassung. LEVEL MATCH kann sie einmalig am Eingang ausrichten.",
            "Réglage final de sortie. LEVEL MATCH peut l’ajuster une fois d’après l’entrée.",
            "Ajuste final de salida. LEVEL MATCH puede fijarlo una vez respecto a la entrada." } },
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

    constexpr Translations sliderNote {
        "Drag to adjust; Shift for fine control. Double-click: INIT.",
        "Ziehen zum Einstellen; Shift für Feineinstellung. Doppelklick: INIT.",
        "Glissez pour régler ; Maj pour affiner. Double-clic : INIT.",
        "Arrastra para ajustar; Mayús para ajuste fino. Doble clic: INIT.",
    };

    const Entry* findEntry (const juce::String& key)
    {
        for (const auto& entry : entries)
            for (const char* keyword : entry.keywords)
                if (keyword != nullptr && key.contains (keyword))
                    return &entry;
        return nullptr;
    }
} // namespace

int clampLanguage (int language)
{
    return std::clamp (language, (int) english, (int) spanish);
}

juce::String inLanguage (const Translations& texts, int language)
{
    return juce::String::fromUTF8 (texts[(std::size_t) clampLanguage (language)]);
}

juce::String textFor (const Subject& subject, int language, const Profile& profile)
{
    language = clampLanguage (language);
    const auto key = (subject.name + " " + subject.title).toUpperCase();

    juce::String result;
    if (const auto* entry = findEntry (key))
    {
        const auto own = std::find_if (profile.overrides.begin(), profile.overrides.end(),
                                       [entry] (const Override& o) { return juce::String (o.keyword) == entry->keywords[0]; });
        result = inLanguage (own != profile.overrides.end() ? own->texts : entry->texts, language);
        if (entry->prefixButtonText)
            result = subject.buttonText + ": " + result;
    }
    else
    {
        result = subject.tooltip;
    }

    if (result.isEmpty())
        result = subject.bubbleTitle;

    for (const auto& note : profile.notes)
        if (subject.name == note.controlName)
            result << "\n" << inLanguage (note.texts, language);

    if (subject.isSlider)
        result << "\n" << inLanguage (sliderNote, language);

    return result;
}
} // namespace zarvek::help
