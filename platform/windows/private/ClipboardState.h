#pragma once
// The desktop's clipboard and its global memory blocks: one desktop part, so that the blocks the
// clipboard keeps go with it. Only Clipboard.cpp and GlobalMemory.cpp include this header.
#include "platform/windows/Clipboard.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/NativeClipboard.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vb::win {

struct GlobalBlock {
    std::string bytes;
    int locks = 0;
    bool clipboardOwned = false;  // put down: only the clipboard frees it
};

// One format's data on the clipboard.
struct ClipboardEntry {
    UINT format = 0;
    HGLOBAL memory = 0;
    bool synthesized = false;  // made from the other text format when asked for
};

class ClipboardPart : public DesktopPart {
public:
    // The current desktop's part, made on first use; nil without a desktop.
    static ClipboardPart* Get();
    explicit ClipboardPart(NativeClipboard* native);
    ~ClipboardPart() override;

    // ---- Blocks ----
    HGLOBAL newBlock(std::string bytes, bool clipboardOwned);
    GlobalBlock* findBlock(HGLOBAL memory);
    void freeBlock(HGLOBAL memory);

    // ---- Data ----
    ClipboardEntry* find(UINT format);
    void put(UINT format, HGLOBAL memory, bool synthesized);
    void clearData();
    // The text formats' data as UTF-8, from CF_UNICODETEXT or CF_TEXT; false when neither is there.
    bool textOf(std::string& utf8);
    // Makes the other text format from the one there is; the entry, or nil.
    ClipboardEntry* synthesize(UINT format);
    // Reads another program's text into the data (foreign until the clipboard closes).
    bool readForeign();
    bool foreignMayHaveText();
    void changed();
    void nativeChanged(Selection selection, bool lost);

    NativeClipboard* native = nullptr;
    std::unordered_map<HGLOBAL, GlobalBlock> blocks;
    HGLOBAL nextBlock = 0x4C0000;

    bool open = false;
    HWND openWindow = 0;
    bool dirty = false;    // data put down while open
    bool foreign = false;  // the data is another program's, read while open
    bool lostWhileOpen = false;
    HWND owner = 0;
    bool ours = false;  // the data was put down here and no other program has taken the clipboard since
    std::vector<ClipboardEntry> data;
    DWORD sequence = 0;
    std::vector<HWND> listeners;
    DWORD timeoutMs = 1000;
    std::string primary;
    bool primaryOurs = false;
};

} // namespace vb::win
