// The framework's clipboard object over the desktop's clipboard.
#include "platform/forms/Clipbrd.h"

#include "platform/core/ScopeExit.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/LastError.h"
#include "platform/forms/private/ClipboardEditing.h"

#include <memory>

namespace vb {

namespace {

const char kClipboardObjectPart = 0;

class ClipboardObjectPart : public DesktopPart {
public:
    TClipboard Object;
};

} // namespace

TClipboard* Clipboard() {
    Desktop* desktop = Desktop::Current();
    if (!desktop) throw EInvalidOperation(std::string("The clipboard needs a desktop") + kMakeADesktop);
    if (DesktopPart* part = desktop->Part(&kClipboardObjectPart)) return &static_cast<ClipboardObjectPart*>(part)->Object;
    auto& part = desktop->AddPart(&kClipboardObjectPart, std::make_unique<ClipboardObjectPart>());
    return &static_cast<ClipboardObjectPart&>(part).Object;
}

TClipboard::~TClipboard() {
    if (openCount_ > 0) CloseClipboard();
}

void TClipboard::Open() {
    if (openCount_ == 0) {
        if (!OpenClipboard(0)) throw EClipboardException("Cannot open clipboard: " + ClipboardErrorText(GetLastError()));
    }
    ++openCount_;
}

void TClipboard::Close() {
    if (openCount_ == 0) return;
    if (--openCount_ == 0) CloseClipboard();
}

void TClipboard::Clear() {
    Open();
    const ScopeExit close([this] { Close(); });
    EmptyClipboard();
}

std::string TClipboard::AsText() {
    Open();
    const ScopeExit close([this] { Close(); });
    return ClipboardTextOpen();
}

void TClipboard::SetAsText(const std::string& Value) {
    Open();
    const ScopeExit close([this] { Close(); });
    EmptyClipboard();
    PutClipboardTextOpen(Value);
}

bool TClipboard::HasFormat(UINT Format) { return IsClipboardFormatAvailable(Format) != FALSE; }

int TClipboard::FormatCount() { return CountClipboardFormats(); }

UINT TClipboard::Formats(int Index) {
    Open();
    const ScopeExit close([this] { Close(); });
    UINT format = 0;
    for (int i = 0; i <= Index; ++i) {
        format = EnumClipboardFormats(format);
        if (format == 0) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    }
    return format;
}

} // namespace vb
