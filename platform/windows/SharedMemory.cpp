#include "platform/SharedMemory.h"

#include "platform/SessionObjects.h"
#include "platform/windows/WideText.h"

#include <limits>
#include <utility>
#include <windows.h>

namespace zarvek::platform
{
SharedMemory::~SharedMemory()
{
    close();
}

SharedMemory::SharedMemory (SharedMemory&& other) noexcept
    : address (std::exchange (other.address, nullptr)),
      bytes (std::exchange (other.bytes, 0)),
      section (std::exchange (other.section, nullptr))
{
}

SharedMemory& SharedMemory::operator= (SharedMemory&& other) noexcept
{
    if (this != &other)
    {
        close();
        address = std::exchange (other.address, nullptr);
        bytes = std::exchange (other.bytes, 0);
        section = std::exchange (other.section, nullptr);
    }
    return *this;
}

bool SharedMemory::isDetached() const noexcept
{
    return false;
}

SharedMemory::Fault SharedMemory::findFault() const
{
    // A section cannot be removed, replaced under its name or resized while it is open.
    return Fault::none;
}

bool SharedMemory::reattach (std::chrono::milliseconds)
{
    return address != nullptr;
}

bool SharedMemory::open (std::string_view name, std::size_t size, std::chrono::milliseconds)
{
    // Creating or attaching a section takes no lock of ours: nothing to wait for.
    close();
    // Segments are small; the size goes to the system as its low word, the high word 0.
    if (size == 0 || size > std::numeric_limits<DWORD>::max())
        return false;

    // A new section of the paging file is zero-filled by the system.
    section = ::CreateFileMappingW (INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD> (size),
                                    toWide (sessionObjectName (name)).c_str());
    if (section == nullptr)
        return false;

    address = ::MapViewOfFile (section, FILE_MAP_ALL_ACCESS, 0, 0, size);
    if (address == nullptr)
    {
        // An existing section shorter than asked for cannot be mapped: not ours to use.
        ::CloseHandle (std::exchange (section, nullptr));
        return false;
    }

    bytes = size;
    return true;
}

void SharedMemory::close() noexcept
{
    if (address != nullptr)
        ::UnmapViewOfFile (address);
    if (section != nullptr)
        ::CloseHandle (section);
    address = nullptr;
    section = nullptr;
    bytes = 0;
}

void SharedMemory::removeAbandoned()
{
}
} // namespace zarvek::platform
