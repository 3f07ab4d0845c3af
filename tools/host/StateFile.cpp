/*
 * Loads a saved plug-in state and returns its bytes unchanged once they have passed a chain of
 * checks. The order matters: the size is checked before the file is read, the shape of the text
 * before it is parsed, and the byte counts on the parsed XML. The parsed document serves only for
 * checking and is dropped afterwards.
 */
#include "StateFile.h"

#include "HostError.h"
#include "plugins/shared/state/XmlShapeCheck.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <string_view>

namespace zarvek::host
{
namespace
{
    // The host's document wraps each plug-in document in base64, a third larger; plug-ins
    // other than ours may keep more.
    constexpr XmlShapeLimits hostStateLimits { 64u << 20, 16 };
    constexpr int binaryXmlHeaderBytes = 8;
    // Digits that always fit a 64-bit count, so reading one cannot overflow.
    constexpr int longestByteCount = 18;

    [[noreturn]] void refuse (const juce::File& file, const std::string& reason)
    {
        throw HostError ("the state file \"" + file.getFullPathName().toStdString() + "\" " + reason);
    }

    /** "N.base64": N must be a plain number no larger than the bytes the text can hold. */
    void checkBase64Block (const juce::File& file, const juce::XmlElement& block)
    {
        const auto text = block.getAllSubText();
        const int dot = text.indexOfChar ('.');
        const auto count = text.substring (0, dot);
        // The dot's index is also the number of digits before it: -1 means no dot, 0 no count.
        if (dot <= 0 || dot > longestByteCount || ! count.containsOnly ("0123456789"))
            refuse (file, "has a " + block.getTagName().toStdString() + " block without a byte count");

        const auto claimed = count.getLargeIntValue();
        // A base64 character carries 6 bits, rounded up here to whole bytes. In "12.ABCDEFGH" the
        // 8 characters give (48 + 7) / 8 = 6 bytes, so the claimed 12 are refused.
        const auto available = (static_cast<juce::int64> (text.length() - dot - 1) * 6 + 7) / 8;
        if (claimed > available)
            refuse (file, "says its " + block.getTagName().toStdString() + " block holds " + std::to_string (claimed)
                              + " bytes, but its text holds at most " + std::to_string (available));
    }
} // namespace

juce::MemoryBlock loadStateFile (const juce::File& file)
{
    if (! file.existsAsFile())
        throw HostError ("cannot read the state file \"" + file.getFullPathName().toStdString() + "\"");
    if (file.getSize() > static_cast<juce::int64> (hostStateLimits.maximumBytes))
        refuse (file, "is larger than 64 MiB");

    juce::MemoryBlock state;
    if (! file.loadFileAsData (state))
        throw HostError ("cannot read the state file \"" + file.getFullPathName().toStdString() + "\"");

    const auto size = static_cast<int> (state.getSize());
    // The shape check wants the XML text alone, without the binary header. For a file of 5 bytes
    // the start moves by 5 and the length becomes 0, so the view stays inside the block.
    const std::string_view text (static_cast<const char*> (state.getData()) + juce::jmin (size, binaryXmlHeaderBytes),
                                 static_cast<std::size_t> (juce::jmax (0, size - binaryXmlHeaderBytes)));
    if (! hasAcceptableXmlShape (text, hostStateLimits))
        refuse (file, "is nested too deep or declares a document type");

    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), size);
    if (xml == nullptr)
        refuse (file, "is not a plug-in state");
    // Only the root's direct children are checked, and each of them must carry a byte count.
    for (const auto* block : xml->getChildIterator())
        checkBase64Block (file, *block);
    return state;
}
} // namespace zarvek::host
