#pragma once

#include "platform/Files.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

/** Reading the documents that hold a parameter tree (host state and preset files, of
    both plug-ins), with their shape checked before the framework's parser runs. */
namespace zarvek
{
/** The XML of a host state block in the framework's binary XML form; null when the
    block is not one, or its text is too large or nested too deep to parse safely. */
std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes);

/** The XML of a preset file; null when it is no regular file or cannot be read, is too
    large or nested too deep to parse safely, or is not well-formed. Parsed from its text alone, so nothing
    in it can make the parser open another file. */
std::unique_ptr<juce::XmlElement> readPresetDocument (const juce::File& file);

/** The bytes of a preset file, read only when it is a regular file no larger than any
    preset document may be: never a pipe or a device, which could block or never end. */
platform::FileReadResult readPresetFile (const juce::File& file, std::string& bytes);

/** Whether a regular file is there, after following links: a folder, a pipe or a device
    with a preset's name is no preset. */
bool isPresetFile (const juce::File& file);
} // namespace zarvek
