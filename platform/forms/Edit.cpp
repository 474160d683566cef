/*
 * A single-line text box that draws itself and edits UTF-8 text held as the control's caption. The
 * selection lies between two byte offsets, anchor_ (the fixed end) and caret_ (the moving end),
 * which are equal when nothing is selected. Typing, deleting, cutting and pasting end in
 * replaceSelection, which sets the new caret and then the caption; CaptionChanged raises the
 * change event. Clipboard keys are sent as window messages, so they take the same path through
 * WndProc as commands sent from outside. Paint also updates scroll_, which caretFromX needs to
 * turn a mouse position into an offset.
 */
#include "platform/forms/StdCtrls.h"
#include "platform/forms/private/ClipboardEditing.h"
#include "platform/forms/private/ControlPaint.h"
#include "platform/forms/private/TextEditing.h"
#include "platform/core/ScopeExit.h"
#include "platform/gdi/Canvas.h"
#include "platform/text/TextLayout.h"
#include "platform/windows/Windows.h"

#include <algorithm>

namespace vb {

namespace {

constexpr int kBorder = 2;  // the sunken edge
constexpr int kPadding = 1; // between the edge and the text

} // namespace

TEdit::TEdit(TComponent* AOwner) : TCustomControl(AOwner) {
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 121, 21);
}

// Called while the object is still a TEdit; from a base destructor, virtual calls would no longer
// reach this class's overrides.
TEdit::~TEdit() { Destroying(); }

void TEdit::SetText(const std::string& Value) {
    SetCaption(Value);
    anchor_ = caret_ = static_cast<int>(Caption().size());
    Invalidate();
}

// The offsets are clamped first, so the change handler never sees a selection beyond the new text.
// Unless replaceSelection is at work (editing_), the caret goes to the end; during an edit it
// stays where replaceSelection put it.
void TEdit::CaptionChanged() {
    const int n = static_cast<int>(Caption().size());
    anchor_ = std::min(anchor_, n);
    caret_ = std::min(caret_, n);
    if (!editing_) anchor_ = caret_ = n;
    if (onChange_) onChange_(this);
}

int TEdit::SelStart() const { return std::min(anchor_, caret_); }
int TEdit::SelLength() const { return std::abs(caret_ - anchor_); }

void TEdit::SetSelStart(int Value) {
    const int n = static_cast<int>(Text().size());
    anchor_ = caret_ = std::clamp(Value, 0, n);
    Invalidate();
}

// Keeps the start and moves the far end: in a text of 5 bytes with the start at 3, a length of 10
// puts the caret at 5. A negative length counts as 0.
void TEdit::SetSelLength(int Value) {
    const int n = static_cast<int>(Text().size());
    const int start = SelStart();
    anchor_ = start;
    caret_ = std::clamp(start + std::max(0, Value), 0, n);
    Invalidate();
}

std::string TEdit::SelText() const {
    return Text().substr(static_cast<std::size_t>(SelStart()), static_cast<std::size_t>(SelLength()));
}

void TEdit::SelectAll() {
    anchor_ = 0;
    caret_ = static_cast<int>(Text().size());
    Invalidate();
}

void TEdit::CopyToClipboard() {
    if (SelLength() > 0) PutClipboardText(handle_, SelText());
}

void TEdit::CutToClipboard() {
    if (readOnly_ || SelLength() == 0) return;
    // The text is removed only once the clipboard has taken it, so a failed copy loses nothing.
    if (PutClipboardText(handle_, SelText())) replaceSelection("");
}

void TEdit::PasteFromClipboard() {
    if (readOnly_) return;
    const std::string text = FirstLineOf(ClipboardText(handle_));
    if (!text.empty()) replaceSelection(text);
}

void TEdit::ClearSelection() {
    if (SelLength() > 0) replaceSelection("");
}

// MaxLength counts characters while the offsets count bytes. With a limit of 5 and "d" selected in
// "abcd", 3 characters are kept, room is 2, and pasting "xyz" inserts "xy". With no room the
// insert becomes empty, but the selection is still removed.
void TEdit::replaceSelection(const std::string& AText) {
    if (readOnly_) return;
    std::string value = Text();
    const int start = SelStart();
    std::string insert = AText;
    if (maxLength_ > 0) {
        // Keep within MaxLength characters: cut what is inserted at a character boundary.
        const std::size_t kept = Utf8Length(value) - Utf8Length(SelText());
        // Compared before subtracting, because the unsigned difference would wrap to a huge room
        // when the text is already over the limit.
        std::size_t room = kept >= static_cast<std::size_t>(maxLength_) ? 0 : maxLength_ - kept;
        std::size_t cut = 0;
        while (cut < insert.size() && room > 0) {
            cut = static_cast<std::size_t>(NextChar(insert, static_cast<int>(cut)));
            --room;
        }
        insert.resize(cut);
    }
    value.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(SelLength()), insert);
    editing_ = true;
    anchor_ = caret_ = start + static_cast<int>(insert.size());
    {
        // Clears the flag even if a change handler throws; left set, it would stop later caption
        // changes from moving the caret to the end.
        const ScopeExit done([this] { editing_ = false; });
        SetCaption(value);
    }
    Invalidate();
}

// Without Extend both ends meet at the new place. With it the anchor stays, and a selection that
// is not empty is published as the primary selection.
void TEdit::moveCaret(int To, bool Extend) {
    caret_ = std::clamp(To, 0, static_cast<int>(Text().size()));
    if (!Extend) anchor_ = caret_;
    else if (SelLength() > 0) SetPrimarySelectionText(SelText());
    Invalidate();
}

int TEdit::textX(int Offset) {
    return MeasureText(Font(), std::string_view(Text()).substr(0, static_cast<std::size_t>(Offset)));
}

// Undoes the offset Paint applies, then picks the nearer side of each character by its midpoint.
// With characters 8 wide, target 3 is below 4 and gives offset 0, while 5 passes 4 but is below 12
// and gives the second character's start. Past the last midpoint the result is the end of the
// text.
int TEdit::caretFromX(int X) {
    const int target = X - kBorder - kPadding + scroll_;
    const std::string& text = Text();
    int best = 0;
    int at = 0;
    int previousWidth = 0;
    while (at < static_cast<int>(text.size())) {
        const int next = NextChar(text, at);
        const int width = textX(next);
        if (target < (previousWidth + width) / 2) return at;
        best = next;
        previousWidth = width;
        at = next;
    }
    return best;
}

void TEdit::DoEnter() {
    SelectAll();
    TCustomControl::DoEnter();
}

void TEdit::KeyDown(UINT Key, std::uint8_t Shift) {
    const bool shift = (Shift & ShiftBit(TShiftStateFlag::ssShift)) != 0;
    const bool ctrl = (Shift & ShiftBit(TShiftStateFlag::ssCtrl)) != 0;
    const std::string& text = Text();
    if (const UINT command = EditCommandMessage(EditCommandOf(Key, shift, ctrl))) {
        SendMessageA(handle_, command, 0, 0);
        return;
    }
    switch (Key) {
    case VK_LEFT:
        // With a selection, an arrow without Shift only collapses it to the side of its direction;
        // the caret does not step further.
        if (!shift && SelLength() > 0) moveCaret(SelStart(), false);
        else moveCaret(PreviousChar(text, caret_), shift);
        return;
    case VK_RIGHT:
        if (!shift && SelLength() > 0) moveCaret(SelStart() + SelLength(), false);
        else moveCaret(NextChar(text, caret_), shift);
        return;
    case VK_HOME: moveCaret(0, shift); return;
    case VK_END: moveCaret(static_cast<int>(text.size()), shift); return;
    case VK_DELETE:
        // With nothing selected, the caret steps over the next character so that replaceSelection
        // gets it as the selection. In "aéb" with the caret at 1 that is bytes 1 to 3, as é takes
        // two bytes.
        if (SelLength() == 0) caret_ = NextChar(text, caret_);
        replaceSelection("");
        return;
    case 'A':
        if (ctrl) {
            SelectAll();
            // SelectAll does not publish the selection itself, unlike moveCaret.
            SetPrimarySelectionText(SelText());
        }
        return;
    default: TCustomControl::KeyDown(Key, Shift);
    }
}

void TEdit::KeyPress(char32_t Key) {
    if (Key == 8) {
        if (SelLength() == 0) anchor_ = PreviousChar(Text(), caret_);
        replaceSelection("");
        return;
    }
    // Control characters such as Tab, Return and Escape must not enter the text.
    if (Key < 32 || Key == 127) return;
    std::string utf8;
    AppendUtf8(utf8, Key);
    replaceSelection(utf8);
}

LRESULT TEdit::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (!FocusOnPress()) return 0;
        const bool shift = (WParam & MK_SHIFT) != 0;
        // Comes after FocusOnPress, so the clicked place replaces a select-all made by DoEnter as
        // the focus arrives.
        moveCaret(caretFromX(PointFromLParam(LParam).X), shift);
        dragging_ = true;
        // Capture keeps mouse moves coming while the drag is outside the control;
        // WM_CAPTURECHANGED ends the drag if another window takes it.
        SetCapture(handle_);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (dragging_) moveCaret(caretFromX(PointFromLParam(LParam).X), true);
        return 0;
    case WM_LBUTTONUP:
        if (dragging_) {
            dragging_ = false;
            if (GetCapture() == handle_) ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        dragging_ = false;
        return 0;
    case WM_MBUTTONDOWN: {
        // The primary selection goes where the middle button is pressed, as X programs paste it.
        if (!FocusOnPress() || readOnly_) return 0;
        std::string primary;
        // Collapses the selection first, so the paste inserts at the pressed place and replaces
        // nothing.
        moveCaret(caretFromX(PointFromLParam(LParam).X), false);
        if (GetPrimarySelectionText(primary)) replaceSelection(FirstLineOf(primary));
        return 0;
    }
    case WM_COPY: CopyToClipboard(); return 0;
    case WM_CUT: CutToClipboard(); return 0;
    case WM_PASTE: PasteFromClipboard(); return 0;
    case WM_CLEAR: ClearSelection(); return 0;
    default: return TCustomControl::WndProc(Msg, WParam, LParam);
    }
}

void TEdit::Paint() {
    TCanvas* canvas = Canvas();
    const HDC dc = canvas->Handle();
    TRect inner{};
    DrawSunkenFrame(dc, ClientRect(), inner);
    const COLORREF back = ColorToRGB(IsEnabled() ? Color() : clBtnFace);
    FillSolid(dc, inner, back);
    canvas->SetFont(Font());
    const HDC textDc = canvas->Handle();
    // The clip region, background mode and text colour set below are undone by RestoreDC at the
    // end.
    const int saved = SaveDC(textDc);
    IntersectClipRect(textDc, inner.Left, inner.Top, inner.Right, inner.Bottom);
    const std::string& text = Text();
    // Keep the caret in view.
    const int caretX = textX(caret_);
    const int room = std::max(1, inner.Width() - 2 * kPadding);
    // With room 100 and the caret at 130, scroll_ becomes 31 and the caret shows in the last
    // column, 99. Moving the caret back to 10 then sets scroll_ to 10.
    if (caretX - scroll_ >= room) scroll_ = caretX - room + 1;
    if (caretX < scroll_) scroll_ = caretX;
    TEXTMETRICA tm{};
    GetTextMetricsA(textDc, &tm);
    const int x = inner.Left + kPadding - scroll_;
    const int y = inner.Top + std::max(0, (inner.Height() - tm.tmHeight) / 2);
    SetBkMode(textDc, TRANSPARENT);
    SetTextColor(textDc, ColorToRGB(IsEnabled() ? Font()->Color() : clGrayText));
    TextOutA(textDc, x, y, text.c_str(), static_cast<int>(text.size()));
    const bool focused = Focused();
    // The whole text is already drawn, so the band covers the selected part and that part is drawn
    // again in the highlight colour. Without focus the selection is kept but not shown.
    if (focused && SelLength() > 0) {
        const int x1 = x + textX(SelStart());
        const int x2 = x + textX(SelStart() + SelLength());
        const TRect band{x1, y, x2, y + tm.tmHeight};
        FillSolid(textDc, band, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(textDc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        const std::string selected = SelText();
        TextOutA(textDc, x1, y, selected.c_str(), static_cast<int>(selected.size()));
    }
    if (focused) {
        const TRect caret{x + caretX, y, x + caretX + 1, y + tm.tmHeight};
        FillSolid(textDc, caret, ColorToRGB(Font()->Color()));
    }
    RestoreDC(textDc, saved);
}

} // namespace vb
