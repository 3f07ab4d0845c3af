#pragma once

#include <cstddef>
#include <string_view>

namespace zarvek
{
/** What a state or preset document may be before any XML parser sees it. */
struct XmlShapeLimits
{
    std::size_t maximumBytes;
    int maximumDepth; ///< element nesting, the document element being depth 1
};

/** Host state and preset files: a real one is about 2 kB deep two elements; the limits
    leave room for growth while keeping every parse short and its recursion shallow. */
inline constexpr XmlShapeLimits stateDocumentLimits { 1u << 20, 16 };

/** Looks over XML text in one pass, without recursion, before the framework's recursive
    parser does: refuses text over the size limit, elements nested deeper than the
    limit (the parser's recursion would overflow the stack) and document type
    declarations (whose entities can expand without end or load other files). Text it
    cannot follow is left for the parser to refuse. */
bool hasAcceptableXmlShape (std::string_view text, const XmlShapeLimits& limits);
} // namespace zarvek
