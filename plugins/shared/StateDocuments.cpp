#include "StateDocuments.h"

#include "plugins/shared/XmlShapeCheck.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <string_view>

namespace zarvek
{
namespace
{
    // The framework's binary XML: "VC2!", the text's byte count, the text.
    constexpr std::uint32_t binaryXmlMagic = 0x21324356;
    constexpr int binaryXmlHeaderBytes = 8;
} // namespace

std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= binaryXmlHeaderBytes || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return nullptr;

    // The same bytes the framework's reader takes: the smaller of the stated length and what is there.
    const auto statedLength = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (statedLength <= 0)
        return nullptr;
    const auto textBytes = static_cast<std::size_t> (juce::jmin (sizeInBytes - binaryXmlHeaderBytes, statedLength));
    const std::string_view text (static_cast<const char*> (data) + binaryXmlHeaderBytes, textBytes);
    if (! hasAcceptableXmlShape (text, stateDocumentLimits))
        return nullptr;

    return juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
}

std::unique_ptr<juce::XmlElement> readPresetDocument (const juce::File& file)
{
    if (file.getSize() > static_cast<juce::int64> (stateDocumentLimits.maximumBytes))
        return nullptr;

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return nullptr;

    const std::string_view text (static_cast<const char*> (bytes.getData()), bytes.getSize());
    if (! hasAcceptableXmlShape (text, stateDocumentLimits))
        return nullptr;

    // Read as the framework reads a file: a byte-order mark chooses UTF-8 or UTF-16.
    return juce::parseXML (juce::String::createStringFromData (bytes.getData(), static_cast<int> (bytes.getSize())));
}
} // namespace zarvek
