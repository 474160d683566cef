// The desktop's clipboard: its data in global memory blocks, the open clipboard, its listeners,
// and the trade of text with other programs through the backend's native clipboard.
#include "platform/windows/Clipboard.h"

#include "platform/text/TextLayout.h"
#include "platform/windows/LastError.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/WindowTable.h"
#include "platform/windows/private/ClipboardState.h"

#include <algorithm>
#include <cstdio>

namespace vb {

using namespace win;

namespace {

// Keeps one clipboard per desktop in a ClipboardPart, made on first use and shared by the calls
// below. Data lives in numbered blocks that entries name by format; a program opens the clipboard,
// empties it, puts blocks down and closes it, and only the close offers the text to other programs
// and tells the listeners. Text of other programs is read when asked for and dropped again at the
// close. CF_TEXT holds UTF-8 here, and whichever text format is missing is made from the other.
// The flags ours, foreign, dirty and lostWhileOpen record whose data is held and what the close
// still has to do.
const char kClipboardPart = 0;

std::string Utf16ToUtf8(const char16_t* text, std::size_t units) {
    std::string out;
    out.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // Each half carries 10 bits: D83D DE00 gives 0x3D << 10 plus 0x200, which is 0xF600,
            // and with 0x10000 added U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = kReplacementChar;  // a surrogate without its other half
        }
        AppendUtf8(out, c);
    }
    return out;
}

// UTF-16 units of the text, ending in a 0 unit, as the bytes of a block.
std::string Utf8ToUtf16Bytes(std::string_view utf8) {
    std::u16string units;
    units.reserve(utf8.size() + 1);
    for (const char32_t c : DecodeUtf8(utf8)) {
        if (c >= 0x10000) {
            // The reverse split: U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D make D83D
            // and lower ten bits 0x200 make DE00.
            units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(c));
        }
    }
    units.push_back(0);
    return std::string(reinterpret_cast<const char*>(units.data()), units.size() * sizeof(char16_t));
}

// The text of a block up to its first 0 character (or its end).
std::string TextOfBlock(const GlobalBlock& block, UINT format) {
    if (format == CF_UNICODETEXT) {
        // An odd last byte is dropped: 7 bytes hold 3 units.
        const std::size_t units = block.bytes.size() / sizeof(char16_t);
        std::u16string copy(units, u'\0');
        std::copy_n(block.bytes.data(), units * sizeof(char16_t), reinterpret_cast<char*>(copy.data()));
        // Without a 0 unit find gives npos, and min turns that into the whole length.
        return Utf16ToUtf8(copy.data(), std::min(copy.find(u'\0'), units));
    }
    return block.bytes.substr(0, block.bytes.find('\0'));
}

bool IsText(UINT format) { return format == CF_TEXT || format == CF_UNICODETEXT; }

// Null without a desktop as well as for a closed clipboard, but only the closed one sets the error
// here. Calls that need the clipboard open start with this instead of ClipboardPart::Get.
ClipboardPart* OpenPart() {
    ClipboardPart* part = ClipboardPart::Get();
    if (part && !part->open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    return part;
}

} // namespace

// ---- The part ------------------------------------------------------------------------------------

ClipboardPart* ClipboardPart::Get() {
    Desktop* desktop = Desktop::Current();
    if (!desktop) return nullptr;
    // The address of kClipboardPart is the key; its value plays no role.
    if (DesktopPart* part = desktop->Part(&kClipboardPart)) return static_cast<ClipboardPart*>(part);
    return static_cast<ClipboardPart*>(
        &desktop->AddPart(&kClipboardPart, std::make_unique<ClipboardPart>(desktop->GetBackend().Clipboard())));
}

ClipboardPart::ClipboardPart(NativeClipboard* n) : native(n) {
    // The callback holds this, so the destructor must take it back, and the native clipboard has
    // to outlive the part.
    if (native) native->Changed = [this](Selection selection, bool lost) { nativeChanged(selection, lost); };
}

ClipboardPart::~ClipboardPart() {
    if (!native) return;
    // Comes after the callback is cleared, so nothing that happens while saving calls into a part
    // that is being destroyed.
    native->Changed = nullptr;
    // What we offer would go with the program: a clipboard manager may keep it.
    if (native->Offers(Selection::Clipboard)) native->SaveForLater(static_cast<int>(timeoutMs));
}

HGLOBAL ClipboardPart::newBlock(std::string bytes, bool clipboardOwned) {
    // Handles are running numbers, not addresses. A freed one is not given to the next block, so a
    // stale handle finds nothing rather than somebody else's data.
    const HGLOBAL handle = nextBlock;
    nextBlock += 4;
    blocks.emplace(handle, GlobalBlock{std::move(bytes), 0, clipboardOwned});
    return handle;
}

GlobalBlock* ClipboardPart::findBlock(HGLOBAL memory) {
    const auto it = blocks.find(memory);
    return it == blocks.end() ? nullptr : &it->second;
}

void ClipboardPart::freeBlock(HGLOBAL memory) { blocks.erase(memory); }

// The pointer goes into the data vector and holds only until an entry is added or removed.
ClipboardEntry* ClipboardPart::find(UINT format) {
    for (ClipboardEntry& e : data)
        if (e.format == format) return &e;
    return nullptr;
}

// Takes over the block: a former block of the same format is freed, and the new one is marked
// clipboardOwned, after which SetClipboardData refuses it. There is thus one entry for a format
// and one entry for a block.
void ClipboardPart::put(UINT format, HGLOBAL memory, bool synthesized) {
    if (ClipboardEntry* old = find(format)) {
        freeBlock(old->memory);
        old->memory = memory;
        old->synthesized = synthesized;
    } else {
        data.push_back({format, memory, synthesized});
    }
    if (GlobalBlock* block = findBlock(memory)) block->clipboardOwned = true;
}

// Leaves owner, ours and dirty alone; callers set those to suit their case.
void ClipboardPart::clearData() {
    for (const ClipboardEntry& e : data) freeBlock(e.memory);
    data.clear();
    foreign = false;
}

// Finds the text to offer to other programs. Synthesized entries are passed over, as they only
// repeat the other format; if a program put down both, the Unicode one wins. On false utf8 is
// untouched.
bool ClipboardPart::textOf(std::string& utf8) {
    for (const UINT format : {CF_UNICODETEXT, CF_TEXT}) {
        const ClipboardEntry* e = find(format);
        if (!e || e->synthesized) continue;
        if (const GlobalBlock* block = findBlock(e->memory)) {
            utf8 = TextOfBlock(*block, format);
            return true;
        }
    }
    return false;
}

// Makes the missing text format from the present one and stores it, so asking again returns the
// same handle. "Hi" as CF_TEXT becomes three 16-bit units, 6 bytes with the closing 0. Null when
// there is no text at all.
ClipboardEntry* ClipboardPart::synthesize(UINT format) {
    const UINT other = format == CF_TEXT ? CF_UNICODETEXT : CF_TEXT;
    const ClipboardEntry* source = find(other);
    const GlobalBlock* block = source ? findBlock(source->memory) : nullptr;
    if (!block) return nullptr;
    const std::string utf8 = TextOfBlock(*block, other);
    // The synthesized mark lets SetClipboardData throw this copy away once its source is replaced.
    put(format, newBlock(format == CF_TEXT ? utf8 + '\0' : Utf8ToUtf16Bytes(utf8), true), true);
    return find(format);
}

bool ClipboardPart::readForeign() {
    if (!native || !data.empty()) return false;
    std::optional<std::string> text = native->ReadText(Selection::Clipboard, static_cast<int>(timeoutMs));
    if (!text) {
        if (!native->Problem().empty()) std::fprintf(stderr, "velbrant: paste: %s\n", native->Problem().c_str());
        return false;
    }
    // Only CF_TEXT is stored; a request for CF_UNICODETEXT goes on to synthesize.
    put(CF_TEXT, newBlock(std::move(*text) + '\0', true), false);
    foreign = true;
    return true;
}

bool ClipboardPart::foreignMayHaveText() {
    // The native question comes last because it may take up to the timeout. While ours is set the
    // answer is already known here, even for an emptied clipboard.
    return native && data.empty() && !ours && native->HasText(Selection::Clipboard, static_cast<int>(timeoutMs));
}

void ClipboardPart::changed() {
    ++sequence;
    // Windows destroyed without removing themselves leave the list here, before anything is
    // posted.
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(), [](HWND w) { return !IsWindow(w); }), listeners.end());
    // Posted, not sent, so no listener's code runs in the middle of the caller's change.
    for (const HWND w : listeners) PostMessageA(w, WM_CLIPBOARDUPDATE, 0, 0);
}

// Runs from the native clipboard's callback. The primary selection has no listeners or sequence
// number here, so only its flag changes. For the clipboard, a change that neither takes ours away
// nor meets it still counts and is announced.
void ClipboardPart::nativeChanged(Selection selection, bool lost) {
    if (selection == Selection::Primary) {
        if (lost) primaryOurs = false;
        return;
    }
    if (lost || ours) {
        // Another program's data replaces ours: what is kept here would be stale.
        if (open) {
            // Handles already given out by GetClipboardData must stay good until the close, so
            // CloseClipboard does the clearing.
            lostWhileOpen = true;
        } else {
            clearData();
            owner = 0;
        }
        ours = false;
    }
    changed();
}

// ---- The calls -----------------------------------------------------------------------------------

BOOL OpenClipboard(HWND newOwner) {
    ClipboardPart* part = ClipboardPart::Get();
    if (!part) return FALSE;
    if (newOwner && !IsWindow(newOwner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The same window may open it again, but opens are not counted: the first CloseClipboard
    // closes it. Opening with no window is allowed and leaves the clipboard without an owner after
    // EmptyClipboard.
    if (part->open && part->openWindow != newOwner) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Done before open is set, so a loss reported now clears the old data at once instead of
    // waiting for the close.
    if (part->native && !part->open) part->native->TakeNotices();
    part->open = true;
    part->openWindow = newOwner;
    return TRUE;
}

BOOL CloseClipboard() {
    ClipboardPart* part = OpenPart();
    if (!part) return FALSE;
    part->open = false;
    part->openWindow = 0;
    if (part->foreign || part->lostWhileOpen) {
        // Another program's text is read again when next asked for: it may change any time.
        if (part->lostWhileOpen) part->owner = 0;
        if (part->lostWhileOpen || !part->dirty) part->clearData();
        part->lostWhileOpen = false;
    }
    // However many formats were put down, the close makes one offer and one announcement. An open
    // that only read leaves dirty unset and the sequence number as it was.
    if (part->dirty) {
        part->dirty = false;
        part->ours = true;
        if (part->native) {
            std::string text;
            if (part->textOf(text)) {
                if (!part->native->Offer(Selection::Clipboard, text) && !part->native->Problem().empty())
                    std::fprintf(stderr, "velbrant: copy: %s\n", part->native->Problem().c_str());
            } else {
                // Other formats stay within this program; releasing keeps the earlier text from
                // being offered on.
                part->native->Release(Selection::Clipboard);
            }
        }
        part->changed();
    }
    return TRUE;
}

BOOL EmptyClipboard() {
    ClipboardPart* part = OpenPart();
    if (!part) return FALSE;
    // Read before owner is overwritten below. A window counts as previous owner only while the
    // data is still ours.
    const HWND previous = part->ours ? part->owner : 0;
    part->clearData();
    part->owner = part->openWindow;
    part->dirty = true;
    // Sent last, when the part is already in its new state, since the window's handler runs at
    // once and may call back in here.
    if (previous && previous != part->owner && IsWindow(previous)) SendMessageA(previous, WM_DESTROYCLIPBOARD, 0, 0);
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE memory) {
    ClipboardPart* part = OpenPart();
    if (!part) return 0;
    if (format == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!memory) {
        SetLastError(ERROR_NOT_SUPPORTED);  // no delayed rendering
        return 0;
    }
    const GlobalBlock* block = part->findBlock(memory);
    // A block the clipboard already holds is refused; two entries naming it would each free it.
    // After success the caller must not free the block either.
    if (!block || block->clipboardOwned) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Text read from another program must not end up mixed with the data put down now.
    if (part->foreign) part->clearData();
    part->put(format, memory, false);
    // A text format put down anew replaces the other one made from the old text.
    if (IsText(format)) {
        const UINT other = format == CF_TEXT ? CF_UNICODETEXT : CF_TEXT;
        if (const ClipboardEntry* e = part->find(other); e && e->synthesized) {
            part->freeBlock(e->memory);
            part->data.erase(part->data.begin() + (e - part->data.data()));
        }
    }
    part->dirty = true;
    return memory;
}

HANDLE GetClipboardData(UINT format) {
    ClipboardPart* part = OpenPart();
    if (!part) return 0;
    // For CF_UNICODETEXT with another program's text, this stores CF_TEXT, find misses, and
    // synthesize makes the Unicode block. The returned handle stays the clipboard's own.
    if (IsText(format) && part->data.empty() && !part->ours) part->readForeign();
    const ClipboardEntry* e = part->find(format);
    if (!e && IsText(format)) e = part->synthesize(format);
    if (!e) {
        SetLastError(ERROR_NOT_FOUND);
        return 0;
    }
    return e->memory;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    ClipboardPart* part = ClipboardPart::Get();
    if (!part) return FALSE;
    if (part->native && !part->open) part->native->TakeNotices();
    if (part->find(format)) return TRUE;
    if (!IsText(format)) return FALSE;
    // Either text format will do, as GetClipboardData can make the other.
    if (part->find(format == CF_TEXT ? CF_UNICODETEXT : CF_TEXT)) return TRUE;
    return part->foreignMayHaveText() ? TRUE : FALSE;
}

int CountClipboardFormats() {
    ClipboardPart* part = ClipboardPart::Get();
    if (!part) return 0;
    int count = static_cast<int>(part->data.size());
    const bool unicode = part->find(CF_UNICODETEXT) != nullptr, ansi = part->find(CF_TEXT) != nullptr;
    // One text format alone counts as two: CF_TEXT only gives 1 + 1 = 2, while with both present
    // nothing is added.
    if (unicode != ansi) ++count;
    if (part->data.empty() && part->foreignMayHaveText()) count = 2;
    return count;
}

UINT EnumClipboardFormats(UINT format) {
    ClipboardPart* part = OpenPart();
    if (!part) return 0;
    std::vector<UINT> formats;
    for (const ClipboardEntry& e : part->data) formats.push_back(e.format);
    if (formats.empty() && part->foreignMayHaveText()) formats = {CF_TEXT};
    // Appends the missing text format at the end, agreeing with CountClipboardFormats: CF_TEXT and
    // one other format become CF_TEXT, the other, CF_UNICODETEXT. The second turn then finds both
    // and adds nothing.
    for (const UINT text : {CF_TEXT, CF_UNICODETEXT})
        if (std::find(formats.begin(), formats.end(), text) != formats.end()) {
            const UINT other = text == CF_TEXT ? CF_UNICODETEXT : CF_TEXT;
            if (std::find(formats.begin(), formats.end(), other) == formats.end()) formats.push_back(other);
        }
    // format is the previous answer, 0 to begin; one that is not in the list ends the enumeration.
    auto it = format == 0 ? formats.begin() : std::find(formats.begin(), formats.end(), format);
    if (format != 0 && it != formats.end()) ++it;
    // The end of the list and a closed clipboard both return 0; the cleared error tells them
    // apart.
    SetLastError(ERROR_SUCCESS);
    return it == formats.end() ? 0 : *it;
}

HWND GetClipboardOwner() {
    ClipboardPart* part = ClipboardPart::Get();
    if (!part || !part->ours || !part->owner || !IsWindow(part->owner)) return 0;
    return part->owner;
}

// 0 also when the clipboard was opened without a window.
HWND GetOpenClipboardWindow() {
    ClipboardPart* part = ClipboardPart::Get();
    return part && part->open ? part->openWindow : 0;
}

DWORD GetClipboardSequenceNumber() {
    ClipboardPart* part = ClipboardPart::Get();
    return part ? part->sequence : 0;
}

BOOL AddClipboardFormatListener(HWND hwnd) {
    ClipboardPart* part = ClipboardPart::Get();
    if (!part) return FALSE;
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A window listed twice would get two messages for each change.
    if (std::find(part->listeners.begin(), part->listeners.end(), hwnd) == part->listeners.end()) part->listeners.push_back(hwnd);
    return TRUE;
}

BOOL RemoveClipboardFormatListener(HWND hwnd) {
    ClipboardPart* part = ClipboardPart::Get();
    if (!part) return FALSE;
    const auto it = std::find(part->listeners.begin(), part->listeners.end(), hwnd);
    if (it == part->listeners.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    part->listeners.erase(it);
    return TRUE;
}

void SetClipboardTimeout(DWORD milliseconds) {
    // 0 becomes 1 and 120000 becomes 60000, so the casts to int elsewhere cannot overflow.
    if (ClipboardPart* part = ClipboardPart::Get()) part->timeoutMs = std::clamp<DWORD>(milliseconds, 1, 60000);
}

DWORD GetClipboardTimeout() {
    ClipboardPart* part = ClipboardPart::Get();
    return part ? part->timeoutMs : 0;
}

BOOL SetPrimarySelectionText(std::string_view utf8) {
    ClipboardPart* part = ClipboardPart::Get();
    if (!part) return FALSE;
    if (utf8.empty()) return TRUE;  // a collapsed selection leaves the last one to paste
    part->primary.assign(utf8);
    // Stays set until nativeChanged reports the loss; until then GetPrimarySelectionText answers
    // from the copy kept here, whether or not the offer succeeded.
    part->primaryOurs = true;
    if (part->native) part->native->Offer(Selection::Primary, part->primary);
    return TRUE;
}

// Leaves utf8 as it was when no text is found.
BOOL GetPrimarySelectionText(std::string& utf8) {
    ClipboardPart* part = ClipboardPart::Get();
    if (!part) return FALSE;
    if (part->primaryOurs) {
        utf8 = part->primary;
        return TRUE;
    }
    if (part->native) {
        if (std::optional<std::string> text = part->native->ReadText(Selection::Primary, static_cast<int>(part->timeoutMs))) {
            utf8 = std::move(*text);
            return TRUE;
        }
        if (!part->native->Problem().empty()) std::fprintf(stderr, "velbrant: paste: %s\n", part->native->Problem().c_str());
    }
    SetLastError(ERROR_NOT_FOUND);
    return FALSE;
}

} // namespace vb
