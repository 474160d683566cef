// The emulated system modules and their export tables.
#include "platform/windows/Modules.h"

#include "platform/gdi/Gdi.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Shell.h"
#include "platform/windows/Windows.h"

#include <cctype>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vb {

namespace {

// Keeps fixed tables of function names and addresses, grouped by module, and answers the loader
// calls from them without opening a library on disk. A name goes through FindModule to a module
// record whose handle is handed out; GetProcAddress turns that handle back into the record with
// ModuleOf and searches its exports. The tables are constant, so loading and freeing change
// nothing here. What can vary between lookups is the result for exports marked needsOpacity, which
// depends on the current desktop at the time of the call.
struct Export {
    const char* name;
    FARPROC entry;
    bool needsOpacity;  // exported only where windows can be made translucent
};

// Gives functions of different signatures one pointer type so they fit in one table. The result
// must be cast back to the function's real type before it is called.
template <class F>
FARPROC Entry(F* f) {
    return reinterpret_cast<FARPROC>(f);
}

const Export kUser32[] = {
    {"SetLayeredWindowAttributes", Entry(&SetLayeredWindowAttributes), true},
    {"GetLayeredWindowAttributes", Entry(&GetLayeredWindowAttributes), true},
    {"UpdateLayeredWindow", Entry(&UpdateLayeredWindow), true},
    {"GetWindowLongA", Entry(&GetWindowLongA), false},
    {"SetWindowLongA", Entry(&SetWindowLongA), false},
    {"GetClientRect", Entry(&GetClientRect), false},
    {"GetWindowRect", Entry(&GetWindowRect), false},
    {"WindowFromDC", Entry(&WindowFromDC), false},
    {"SetWindowRgn", Entry(&SetWindowRgn), false},
    {"GetWindowDC", Entry(&GetWindowDC), false},
    {"GetDC", Entry(&GetDC), false},
    {"ReleaseDC", Entry(&ReleaseDC), false},
    {"DrawMenuBar", Entry(&DrawMenuBar), false},
    {"IsWindow", Entry(&IsWindow), false},
    {"DestroyWindow", Entry(&DestroyWindow), false},
    {"ShowWindow", Entry(&ShowWindow), false},
    {"SetWindowPos", Entry(&SetWindowPos), false},
    {"GetSystemMetrics", Entry(&GetSystemMetrics), false},
    {"DrawEdge", Entry(&DrawEdge), false},
    {"DrawTextA", Entry(&DrawTextA), false},
    {"FillRect", Entry(&FillRect), false},
    {"FrameRect", Entry(&FrameRect), false},
};

const Export kGdi32[] = {
    {"CreateFontIndirectA", Entry(&CreateFontIndirectA), false},
    {"SelectObject", Entry(&SelectObject), false},
    {"DeleteObject", Entry(&DeleteObject), false},
    {"ExtTextOutA", Entry(&ExtTextOutA), false},
    {"SetTextColor", Entry(&SetTextColor), false},
    {"SetBkMode", Entry(&SetBkMode), false},
    {"CreateSolidBrush", Entry(&CreateSolidBrush), false},
    {"PatBlt", Entry(&PatBlt), false},
    {"CreateRectRgnIndirect", Entry(&CreateRectRgnIndirect), false},
    {"CreatePolygonRgn", Entry(&CreatePolygonRgn), false},
    {"CombineRgn", Entry(&CombineRgn), false},
    {"OffsetRgn", Entry(&OffsetRgn), false},
};

const Export kKernel32[] = {
    {"LoadLibraryA", Entry(&LoadLibraryA), false},
    {"GetProcAddress", Entry(&GetProcAddress), false},
    {"FreeLibrary", Entry(&FreeLibrary), false},
    {"GetModuleHandleA", Entry(&GetModuleHandleA), false},
    {"GetTickCount", Entry(&GetTickCount), false},
    {"GetLastError", Entry(&GetLastError), false},
    {"SetLastError", Entry(&SetLastError), false},
};

const Export kShell32[] = {
    {"ShellExecuteA", Entry(&ShellExecuteA), false},
};

// The span refers to one of the static arrays above, so a Module can be copied freely and its
// exports stay valid for the whole run.
struct Module {
    const char* name;  // lower case, without ".dll"
    HMODULE handle;
    std::span<const Export> exports;
};

// Handles must be distinct and non-zero: ModuleOf finds a module by its handle alone, and 0 is the
// failure result of the load calls.
const Module kModules[] = {
    {"user32", 0x7100, kUser32},
    {"gdi32", 0x7200, kGdi32},
    {"kernel32", 0x7300, kKernel32},
    {"shell32", 0x7400, kShell32},
};

// The module a file name stands for: the last path component, without case, ".dll" optional.
const Module* FindModule(const char* name) {
    // A null name finds no module, so both callers return 0 for it.
    if (!name) return nullptr;
    std::string_view n(name);
    if (const auto slash = n.find_last_of("\\/"); slash != std::string_view::npos) n.remove_prefix(slash + 1);
    std::string lower;
    // The cast to unsigned char matters because std::tolower is undefined for negative values,
    // which a plain char can hold for bytes above 127.
    for (char c : n) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    // "C:\System\USER32.DLL" has become "user32.dll" by now and is cut to "user32". A bare ".dll"
    // is exactly four characters long and keeps its text, so it matches nothing.
    if (lower.size() > 4 && lower.ends_with(".dll")) lower.resize(lower.size() - 4);
    for (const Module& m : kModules)
        if (lower == m.name) return &m;
    return nullptr;
}

const Module* ModuleOf(HMODULE handle) {
    for (const Module& m : kModules)
        if (m.handle == handle) return &m;
    return nullptr;
}

} // namespace

HMODULE LoadLibraryA(const char* name) {
    const Module* m = FindModule(name);
    if (!m) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    return m->handle;
}

// Unlike LoadLibraryA, this leaves the last error untouched when the name is unknown.
HMODULE GetModuleHandleA(const char* name) {
    const Module* m = FindModule(name);
    return m ? m->handle : 0;
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    const Module* m = ModuleOf(module);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Names below 0x10000 are ordinals, which these modules do not export.
    if (reinterpret_cast<std::uintptr_t>(name) < 0x10000) {
        // The test comes before the name is read as text, since an ordinal is a small number and
        // not an address. A null name is caught here too.
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    const Desktop* desktop = Desktop::Current();
    // Offered where translucency can be had at all; the calls give the live answer.
    const bool opacity = desktop && desktop->GetBackend().MaySupportOpacity();
    for (const Export& e : m->exports) {
        // Export names are compared with case, unlike module names.
        if (std::string_view(e.name) != name) continue;
        // Leaving the loop reports the export as not found, just like a name that is not in the
        // table.
        if (e.needsOpacity && !opacity) break;
        return e.entry;
    }
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

// Only checks that the handle belongs to a module. No count is kept, so the handle still works
// with GetProcAddress after any number of calls.
BOOL FreeLibrary(HMODULE module) { return ModuleOf(module) ? TRUE : FALSE; }

} // namespace vb
