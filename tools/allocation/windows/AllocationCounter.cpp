/*
 * Counts each thread's heap calls by rewriting import table entries, so callers need no change. At
 * static initialisation the program's own imports are walked; for each name in the hook table the
 * found address is saved as the original, then the entry is pointed at a counting function. Those
 * functions add to two per-thread slots and forward to the saved address. The loader functions are
 * hooked the same way, so a module loaded later through a patched import gets the same walk before
 * its caller receives the handle.
 */
#include "tools/allocation/AllocationCounter.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <windows.h>

// A module built for Windows calls the C runtime's allocator through its own import
// table, and a plug-in DLL brings its own copy of the C++ runtime: replacing
// operator new in the program would never see the plug-in's. The counter therefore
// points the heap imports of the program and of every plug-in module loaded later
// (anything not named *.dll: the program itself and the .vst3 files) at counting
// functions that forward to the originals.

namespace
{
// The thread's own slots: compiler-managed thread-local storage may allocate on a
// thread's first use here, inside the allocator.
const DWORD allocationSlot = ::TlsAlloc();
const DWORD freeSlot = ::TlsAlloc();

// A slot that a thread has never set reads as null, so its count starts at 0 with no set-up per
// thread. The count is the pointer value itself, not something pointed to, so no memory is needed
// for it.
std::int64_t readSlot (DWORD slot) noexcept
{
    return static_cast<std::int64_t> (reinterpret_cast<std::intptr_t> (::TlsGetValue (slot)));
}

/** Counts one event on this thread; keeps the thread's last error, which TlsGetValue clears. */
void count (DWORD slot) noexcept
{
    const DWORD error = ::GetLastError();
    ::TlsSetValue (slot, reinterpret_cast<void*> (static_cast<std::intptr_t> (readSlot (slot) + 1)));
    ::SetLastError (error);
}

// Holds the address a counting function forwards to. It is atomic because a module can be hooked
// on one thread while others are allocating, and it starts null so that hookModule can tell
// whether an address has been recorded.
template <typename Function>
struct Original
{
    std::atomic<Function> function { nullptr };
};

Original<void* (__cdecl*) (std::size_t)> originalMalloc;
Original<void* (__cdecl*) (std::size_t, std::size_t)> originalCalloc;
Original<void* (__cdecl*) (void*, std::size_t)> originalRealloc;
Original<void (__cdecl*) (void*)> originalFree;
Original<void* (__cdecl*) (std::size_t, std::size_t)> originalAlignedMalloc;
Original<void* (__cdecl*) (void*, std::size_t, std::size_t)> originalAlignedRealloc;
Original<void (__cdecl*) (void*)> originalAlignedFree;
Original<LPVOID (WINAPI*) (HANDLE, DWORD, SIZE_T)> originalHeapAlloc;
Original<LPVOID (WINAPI*) (HANDLE, DWORD, LPVOID, SIZE_T)> originalHeapReAlloc;
Original<BOOL (WINAPI*) (HANDLE, DWORD, LPVOID)> originalHeapFree;
Original<HMODULE (WINAPI*) (LPCWSTR)> originalLoadLibraryW;
Original<HMODULE (WINAPI*) (LPCWSTR, HANDLE, DWORD)> originalLoadLibraryExW;

void* __cdecl countingMalloc (std::size_t size)
{
    // Counted before forwarding, so a request that fails counts too.
    count (allocationSlot);
    return originalMalloc.function.load() (size);
}

void* __cdecl countingCalloc (std::size_t number, std::size_t size)
{
    count (allocationSlot);
    return originalCalloc.function.load() (number, size);
}

// A resize counts as one allocation and one free; with a null pointer it acts as malloc and counts
// as an allocation only.
void* __cdecl countingRealloc (void* p, std::size_t size)
{
    count (allocationSlot);
    if (p != nullptr)
        count (freeSlot);
    return originalRealloc.function.load() (p, size);
}

void __cdecl countingFree (void* p)
{
    // Freeing null releases nothing, so it is not counted.
    if (p == nullptr)
        return;
    count (freeSlot);
    originalFree.function.load() (p);
}

void* __cdecl countingAlignedMalloc (std::size_t size, std::size_t alignment)
{
    count (allocationSlot);
    return originalAlignedMalloc.function.load() (size, alignment);
}

void* __cdecl countingAlignedRealloc (void* p, std::size_t size, std::size_t alignment)
{
    count (allocationSlot);
    if (p != nullptr)
        count (freeSlot);
    return originalAlignedRealloc.function.load() (p, size, alignment);
}

void __cdecl countingAlignedFree (void* p)
{
    if (p == nullptr)
        return;
    count (freeSlot);
    originalAlignedFree.function.load() (p);
}

// Sees heap calls made directly by a counted module. A malloc that goes to a runtime DLL is not
// counted a second time here, because that DLL's own imports stay unpatched.
LPVOID WINAPI countingHeapAlloc (HANDLE heap, DWORD flags, SIZE_T size)
{
    count (allocationSlot);
    return originalHeapAlloc.function.load() (heap, flags, size);
}

LPVOID WINAPI countingHeapReAlloc (HANDLE heap, DWORD flags, LPVOID p, SIZE_T size)
{
    count (allocationSlot);
    count (freeSlot);
    return originalHeapReAlloc.function.load() (heap, flags, p, size);
}

BOOL WINAPI countingHeapFree (HANDLE heap, DWORD flags, LPVOID p)
{
    // Null is not counted but still forwarded, since the caller expects the system's return value.
    if (p != nullptr)
        count (freeSlot);
    return originalHeapFree.function.load() (heap, flags, p);
}

// Declared early because the loader hooks call it, while its body reads the table that lists them.
void hookModule (HMODULE module);

HMODULE WINAPI hookingLoadLibraryW (LPCWSTR name)
{
    // The module's start-up code has already run when this returns, so what it allocated there is
    // not counted. A failed load gives null, which hookModule ignores, leaving the load's error
    // code as it was.
    const HMODULE module = originalLoadLibraryW.function.load() (name);
    hookModule (module);
    return module;
}

HMODULE WINAPI hookingLoadLibraryExW (LPCWSTR name, HANDLE file, DWORD flags)
{
    const HMODULE module = originalLoadLibraryExW.function.load() (name, file, flags);
    // A module mapped only as data or as a resource does not have its imports resolved to run, so
    // there is nothing to patch.
    if ((flags & (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE)) == 0)
        hookModule (module);
    return module;
}

struct Hook
{
    const char* name;
    void* replacement;
    std::atomic<void*>* original;
};

template <typename Function>
std::atomic<void*>* slotOf (Original<Function>& original)
{
    // The table handles pointers of different function types as void*, which relies on both
    // atomics having the same size.
    static_assert (sizeof (std::atomic<Function>) == sizeof (std::atomic<void*>));
    return reinterpret_cast<std::atomic<void*>*> (&original.function);
}

const Hook hooks[] = {
    { "malloc", reinterpret_cast<void*> (countingMalloc), slotOf (originalMalloc) },
    { "calloc", reinterpret_cast<void*> (countingCalloc), slotOf (originalCalloc) },
    { "realloc", reinterpret_cast<void*> (countingRealloc), slotOf (originalRealloc) },
    { "free", reinterpret_cast<void*> (countingFree), slotOf (originalFree) },
    { "_aligned_malloc", reinterpret_cast<void*> (countingAlignedMalloc), slotOf (originalAlignedMalloc) },
    { "_aligned_realloc", reinterpret_cast<void*> (countingAlignedRealloc), slotOf (originalAlignedRealloc) },
    { "_aligned_free", reinterpret_cast<void*> (countingAlignedFree), slotOf (originalAlignedFree) },
    { "HeapAlloc", reinterpret_cast<void*> (countingHeapAlloc), slotOf (originalHeapAlloc) },
    { "HeapReAlloc", reinterpret_cast<void*> (countingHeapReAlloc), slotOf (originalHeapReAlloc) },
    { "HeapFree", reinterpret_cast<void*> (countingHeapFree), slotOf (originalHeapFree) },
    { "LoadLibraryW", reinterpret_cast<void*> (hookingLoadLibraryW), slotOf (originalLoadLibraryW) },
    { "LoadLibraryExW", reinterpret_cast<void*> (hookingLoadLibraryExW), slotOf (originalLoadLibraryExW) },
};

/** Only the program and plug-in modules are counted; system DLLs keep their imports. */
bool isCountedModule (HMODULE module)
{
    wchar_t path[MAX_PATH] {};
    const DWORD length = ::GetModuleFileNameW (module, path, MAX_PATH);
    // A failed query gives length 0 and counts as no. The last four characters are compared
    // without regard to case: KERNEL32.DLL is left out, while a path ending in .vst3 ends in
    // "vst3" and is counted.
    return length >= 4 && _wcsicmp (path + length - 4, L".dll") != 0;
}

void patch (ULONG_PTR& slot, void* replacement)
{
    DWORD protection = 0;
    // The loader may leave the import table read-only, so the page is made writable for the one
    // store and then given back its former protection. If that is refused, the entry keeps its
    // address and its calls go uncounted.
    if (::VirtualProtect (&slot, sizeof (slot), PAGE_READWRITE, &protection))
    {
        slot = reinterpret_cast<ULONG_PTR> (replacement);
        ::VirtualProtect (&slot, sizeof (slot), protection, &protection);
    }
}

void hookModule (HMODULE module)
{
    if (module == nullptr || ! isCountedModule (module))
        return;

    auto* base = reinterpret_cast<BYTE*> (module);
    // Offsets in the headers are relative to the address the module is loaded at, which is what
    // its handle holds.
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*> (base + reinterpret_cast<const IMAGE_DOS_HEADER*> (base)->e_lfanew);
    const auto& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0)
        return;

    for (auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*> (base + imports.VirtualAddress); library->Name != 0; ++library)
    {
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*> (base + (library->OriginalFirstThunk != 0 ? library->OriginalFirstThunk : library->FirstThunk));
        auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*> (base + library->FirstThunk);
        // The two tables run in parallel: entry n of one names the function whose resolved address
        // is entry n of the other, so both pointers must advance together.
        for (; names->u1.AddressOfData != 0; ++names, ++addresses)
        {
            // An import by ordinal carries no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL (names->u1.Ordinal))
                continue;
            const auto* imported = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*> (base + names->u1.AddressOfData);
            for (const auto& hook : hooks)
            {
                // A module loaded again comes through here with its entries already replaced; they
                // are skipped.
                if (std::strcmp (reinterpret_cast<const char*> (imported->Name), hook.name) != 0
                    || addresses->u1.Function == reinterpret_cast<ULONG_PTR> (hook.replacement))
                    continue;
                void* expected = nullptr;
                // Only the first address found for a name is kept. It must be stored before the
                // entry is patched, because another thread may call through the entry at once and
                // the counting function would then forward to null.
                hook.original->compare_exchange_strong (expected, reinterpret_cast<void*> (addresses->u1.Function));
                patch (addresses->u1.Function, hook.replacement);
            }
        }
    }
}

// Must stay below the slots and the hook table: initialisers in one source file run in order, and
// this one uses them all.
[[maybe_unused]] const bool programHooked = (hookModule (::GetModuleHandleW (nullptr)), true);
} // namespace

zarvek::allocation::Counts zarvek::allocation::countsOnThisThread() noexcept
{
    // Reading the slots clears the thread's last error, so it is put back for a caller measuring
    // between a system call and its error check.
    const DWORD error = ::GetLastError();
    const Counts counts { readSlot (allocationSlot), readSlot (freeSlot) };
    ::SetLastError (error);
    return counts;
}
