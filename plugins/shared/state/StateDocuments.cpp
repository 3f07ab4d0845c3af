#include "StateDocuments.h"

#include "XmlShapeCheck.h"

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
    std::string bytes;
    if (readPresetFile (file, bytes) != platform::FileReadResult::read || ! hasAcceptableXmlShape (bytes, stateDocumentLimits))
        return nullptr;

    // Read as the framework reads a file: a byte-order mark chooses UTF-8 or UTF-16.
    return juce::parseXML (juce::String::createStringFromData (bytes.data(), static_cast<int> (bytes.size())));
}

platform::FileReadResult readPresetFile (const juce::File& file, std::string& bytes)
{
    return platform::readRegularFile (file.getFullPathName().toStdString(), stateDocumentLimits.maximumBytes, bytes);
}

bool isPresetFile (const juce::File& file)
{
    return platform::isRegularFile (file.getFullPathName().toStdString());
}
} // namespace zarvek
