/*
 * Checks a scan of raw XML text that accepts or refuses a document by its size, its element depth
 * and the presence of a document type. Broken XML may pass, as finding that is left to the parser.
 * The first test uses small limits, the second the limits for state documents.
 */
#include "plugins/shared/state/XmlShapeCheck.h"
#include "support/files/NestedXml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using zarvek::hasAcceptableXmlShape;

// 200 bytes and three levels, both inclusive, so that short texts can reach each limit and go just
// past it.
constexpr zarvek::XmlShapeLimits smallLimits { 200, 3 };

TEST (XmlShapeCheck, CountsOnlyRealElementNesting)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool acceptable;
    };
    // "<a>" and "</a>" take 7 bytes, so 194 times "x" makes 201 bytes and 193 makes 200. Where
    // "<b><c><d>" stands inside a comment, CDATA or an instruction, counting it as elements would
    // give four levels and a refusal.
    const std::vector<Case> cases {
        { "a state's shape", "<?xml version=\"1.0\"?>\n<S k=\"v\"><P id=\"a\" value=\"1\"/><P id=\"b\"/></S>", true },
        { "at the depth limit", zarvek::test::nestedElements (3), true },
        { "one level deeper", zarvek::test::nestedElements (4), false },
        { "empty elements do not nest", "<a><b/><b/><b><c/></b></a>", true },
        { "siblings do not add up", "<a><b><c></c></b><b><c></c></b></a>", true },
        { "markup inside comments, CDATA and instructions", "<a><!-- <b><c><d> --><![CDATA[<b><c><d>]]><?pi <b><c><d>?></a>", true },
        { "'>' and '/>' inside quoted values", "<a x=\"/>\" y='>'><b z=\"a/>\"><c></c></b></a>", true },
        { "document type", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", false },
        { "document type after a comment", "<!-- note --><!DOCTYPE a SYSTEM \"x.dtd\"><a/>", false },
        { "one byte over the size", "<a>" + std::string (201 - 7, 'x') + "</a>", false },
        { "at the size", "<a>" + std::string (200 - 7, 'x') + "</a>", true },
        { "unterminated text is the parser's to refuse", "<a><b", true },
        { "unterminated comment", "<a><!-- <b><c><d>", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (hasAcceptableXmlShape (c.text, smallLimits), c.acceptable) << c.what;
}

// State documents may nest 16 levels and no more. The scan also has to get through 100000 levels
// itself to turn them down.
TEST (XmlShapeCheck, StateLimitsTakeARealStateAndRefuseAStackOverflow)
{
    EXPECT_TRUE (hasAcceptableXmlShape (zarvek::test::nestedElements (16), zarvek::stateDocumentLimits));
    EXPECT_FALSE (hasAcceptableXmlShape (zarvek::test::nestedElements (17), zarvek::stateDocumentLimits));
    EXPECT_FALSE (hasAcceptableXmlShape (zarvek::test::nestedElements (100000), zarvek::stateDocumentLimits));
}
} // namespace
