/*
 * Holds the bytes of a product's editor settings file in memory and writes them back on
 * destruction, so that what a run saves there does not last. With no bytes held, the destructor
 * deletes the file.
 */
#include "tools/host/editor/PrivateConfiguration.h"

#include "tools/host/editor/EditorSettingsFile.h"

#include "ui/options/EditorSettings.h"

#include <optional>

namespace zarvek::host
{
struct PrivateConfiguration::Kept
{
    juce::File settingsFile;
    std::optional<juce::MemoryBlock> previous;
};

// Has to run before the settings are changed, since the content found now is what returns.
PrivateConfiguration::PrivateConfiguration (const juce::String& bundle)
    : kept (std::make_unique<Kept>())
{
    const auto settingsFile = EditorSettings::fileFor (productOf (bundle));
    kept->settingsFile = settingsFile;
    juce::MemoryBlock content;
    if (settingsFile.existsAsFile() && settingsFile.loadFileAsData (content))
        kept->previous = std::move (content);
}

PrivateConfiguration::~PrivateConfiguration()
{
    if (kept->previous.has_value())
        kept->settingsFile.replaceWithData (kept->previous->getData(), kept->previous->getSize());
    else
        kept->settingsFile.deleteFile();
}
} // namespace zarvek::host
