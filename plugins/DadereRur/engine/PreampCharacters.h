#pragma once

#include <array>

namespace zarvek::pre
{
/** One preamp character: its choice label, the display name that starts its model
    errors, and its two embedded model files. */
struct PreampCharacter
{
    const char* label;
    const char* displayName;
    const char* file96;
    const char* file48;
};

/** Indexed by the "model" parameter. */
inline constexpr std::array<PreampCharacter, 8> preampCharacters { {
    { "12", "Discrete 12", "DadereRurDiscrete12Atomic96A2.json", "Discrete12Normal48.json" },
    { "TR", "Transformer pair", "DadereRurTransformerAtomic96A2.json", "TransformerNormal48.json" },
    { "GR", "Graphite Rack", "DadereRurGraphiteRackAtomic96A2.json", "GraphiteRackNormal48.json" },
    { "P1", "Pure One", "DadereRurPureOneAtomic96A2.json", "PureOneNormal48.json" },
    { "73", "Class-A 73", "DadereRurClassA73Atomic96A2.json", "ClassA73Normal48.json" },
    { "25", "Vintage 25", "DadereRurVintage25Atomic96A2.json", "Vintage25Normal48.json" },
    { "RED", "Red Channel", "DadereRurRedChannelAtomic96A2.json", "RedChannelNormal48.json" },
    { "4K", "Console 4K", "DadereRurConsole4KAtomic96A2.json", "Console4KNormal48.json" },
} };
} // namespace zarvek::pre
