#pragma once
// TClipboard: the framework's face of the desktop's clipboard (platform/windows/Clipboard.h), as
// Clipboard(): text in and out (AsText), the formats there are (HasFormat, Formats), and Open and
// Close around several calls so that they see and make one content.
//
// Clipboard() is the current desktop's (a desktop part, freed with it). Errors: a clipboard that
// another window holds open raises EClipboardException "Cannot open clipboard" (the cause from the
// platform's last error follows); a call without a desktop raises EInvalidOperation.
#include "platform/core/Exceptions.h"
#include "platform/core/Object.h"
#include "platform/windows/Clipboard.h"

#include <string>

namespace vb {

VB_DECLARE_EXCEPTION(EClipboardException, Exception);

class TClipboard : public TPersistent {
    VB_CLASS(TClipboard, TPersistent)
public:
    TClipboard() = default;
    ~TClipboard() override;

    // Opens the clipboard (counted: each Open wants its Close).
    void Open();
    void Close();
    // Empties the clipboard: this program owns it from now on, with no data.
    void Clear();

    // The text on the clipboard ("" when there is none); another program's is read.
    std::string AsText();
    // Puts Value down as the clipboard's only content (CF_TEXT and CF_UNICODETEXT).
    void SetAsText(const std::string& Value);
    bool HasFormat(UINT Format);
    int FormatCount();
    UINT Formats(int Index);

private:
    int openCount_ = 0;
};

// The current desktop's clipboard object; EInvalidOperation without a desktop.
TClipboard* Clipboard();

} // namespace vb
