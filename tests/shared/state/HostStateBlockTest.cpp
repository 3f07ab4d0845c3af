/*
 * Checks that a state block whose root tag differs from the live type only in case is still read
 * with its parameters, and that the tree carries the live type's own spelling.
 */
#include "plugins/shared/state/HostStateBlock.h"
#include "support/audio/StateBlocks.h"

#include <gtest/gtest.h>

namespace
{
const juce::Identifier liveType { "DADERERUR" };

TEST (HostStateBlock, RootTypeInAnotherCaseIsAcceptedButNotAdopted)
{
    juce::XmlElement saved ("dadererur");
    auto* texture = saved.createNewChildElement ("PARAM");
    texture->setAttribute ("id", "texture");
    texture->setAttribute ("value", 42.0);
    const auto block = zarvek::test::blockOf (saved);

    const auto tree = zarvek::readStateBlock (block.getData(), static_cast<int> (block.getSize()), liveType);
    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (static_cast<float> (tree.getChildWithProperty ("id", "texture")["value"]), 42.0f);
    EXPECT_EQ (tree.getType().toString(), "DADERERUR");

    // Writing the tree again shows that the old spelling does not return: "dadererur" went in,
    // "DADERERUR" comes out.
    juce::MemoryBlock resaved;
    zarvek::writeStateBlock (tree, resaved);
    EXPECT_EQ (zarvek::test::stateXml (resaved)->getTagName(), "DADERERUR");
}
} // namespace
