/*
 * Holds the longer operations of the slot views: copying the strip name in and out, wiping a slot
 * and starting a model-link entry for a new owner.
 */
#include "console/DirectoryEntries.h"

#include "console/StripName.h"

#include <cstring>

namespace zarvek::console
{
std::string DirectorySlot::stripName() const
{
    return readStripName (bytes + L::stripName);
}

void DirectorySlot::setStripName (std::string_view utf8)
{
    writeStripName (bytes + L::stripName, utf8);
}

void DirectorySlot::clear() noexcept
{
    std::memset (bytes, 0, L::slotSize);
}

void ModelLinkEntry::reset (std::uint64_t newOwner) noexcept
{
    setOwner (newOwner);
    setSource (0, 0);
    // The index is set to none because 0 is itself a valid model.
    setModelIndex (none);
    setPendingModel (none);
    setPendingProtection (none);
    setProtected (false);
    setModelLinkEnabled (false);
}
} // namespace zarvek::console
