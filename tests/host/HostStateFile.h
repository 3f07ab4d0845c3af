#pragma once

// The state files zarvek-host reads and writes, taken apart to damage them as a
// careless disk or a hostile host would.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zarvek::test
{
/** A state file of zarvek-host: the host's document (the framework's binary XML) keeps
    the plug-in's own block in "IComponent", in the framework's base64 form. That block
    is the plug-in's binary XML, then the VST3 client's trailer: a zero word, its private
    data, the private data's size (64 bits, little-endian) and "JUCEPrivateData". */
class HostStateFile
{
public:
    explicit HostStateFile (const std::string& path)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (juce::File (path).loadFileAsData (bytes)) << path;
        document = juce::AudioProcessor::getXmlFromBinary (bytes.getData(), static_cast<int> (bytes.getSize()));
        EXPECT_NE (document, nullptr) << path;
        if (document != nullptr)
        {
            EXPECT_TRUE (component.fromBase64Encoding (componentElement().getAllSubText()));
        }
    }

    void save (const std::string& path) const
    {
        auto copy = *document;
        copy.getChildByName (componentTag)->deleteAllTextElements();
        copy.getChildByName (componentTag)->addTextElement (component.toBase64Encoding());

        juce::MemoryBlock bytes;
        juce::AudioProcessor::copyXmlToBinary (copy, bytes);
        EXPECT_TRUE (juce::File (path).replaceWithData (bytes.getData(), bytes.getSize()));
    }

    /** The plug-in's own document. */
    std::unique_ptr<juce::XmlElement> pluginXml() const
    {
        return juce::AudioProcessor::getXmlFromBinary (component.getData(), static_cast<int> (pluginBytes()));
    }

    /** Puts another plug-in document in front of the same trailer. */
    void setPluginXml (const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        block.append (juce::addBytesToPointer (component.getData(), pluginBytes()), component.getSize() - pluginBytes());
        component = block;
    }

    /** Where the size of the trailer's private data is stored. */
    std::size_t privateSizeOffset() const { return component.getSize() - identifierBytes - sizeof (juce::uint64); }

    juce::uint64 privateSize() const { return juce::ByteOrder::littleEndianInt64 (juce::addBytesToPointer (component.getData(), privateSizeOffset())); }

    void setPrivateSize (juce::uint64 size)
    {
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian (size);
        component.copyFrom (&littleEndian, static_cast<int> (privateSizeOffset()), sizeof (littleEndian));
    }

    juce::MemoryBlock component;

private:
    static constexpr const char* componentTag = "IComponent";
    static constexpr std::size_t identifierBytes = 15; // "JUCEPrivateData"
    static constexpr std::size_t binaryXmlHeaderBytes = 8;

    const juce::XmlElement& componentElement() const { return *document->getChildByName (componentTag); }

    /** The plug-in's binary XML: header, text and its terminating zero. */
    std::size_t pluginBytes() const
    {
        return binaryXmlHeaderBytes + juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (component.getData(), 4)) + 1;
    }

    std::unique_ptr<juce::XmlElement> document;
};
} // namespace zarvek::test
