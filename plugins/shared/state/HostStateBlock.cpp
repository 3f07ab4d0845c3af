/*
 * Converts a state tree to the host's binary block and back, where a block passes the shape check
 * and the tag comparison before a tree is built from it.
 */
#include "HostStateBlock.h"

#include "ParameterStateTree.h"
#include "StateDocuments.h"

namespace zarvek
{
void writeStateBlock (const juce::ValueTree& saved, juce::MemoryBlock& destination)
{
    // An invalid tree gives no XML, and the destination then stays as it was.
    if (const auto xml = saved.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

juce::ValueTree readStateBlock (const void* data, int sizeInBytes, const juce::Identifier& stateType)
{
    const auto xml = readStateXml (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateType.toString()))
        return {};

    auto tree = withStateType (juce::ValueTree::fromXml (*xml), stateType);
    dropNonFiniteParameterValues (tree);
    return tree;
}
} // namespace zarvek
