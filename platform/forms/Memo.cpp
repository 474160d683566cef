#include "platform/forms/Memo.h"

#include "platform/core/ScopeExit.h"
#include "platform/forms/Properties.h"
#include "platform/forms/private/ClipboardEditing.h"
#include "platform/forms/private/ControlPaint.h"
#include "platform/forms/private/FrameworkClasses.h"
#include "platform/forms/private/TextEditing.h"
#include "platform/gdi/Canvas.h"
#include "platform/text/TextLayout.h"
#include "platform/windows/Windows.h"

#include <algorithm>
#include <climits>

namespace vb {

namespace {

constexpr int kBorder = 2;  // the sunken edge
constexpr int kPadding = 2; // between the edge and the text
constexpr int kTabChars = 8;

bool isWordChar(char C) {
    const auto u = static_cast<unsigned char>(C);
    return u >= 0x80 || u == '_' || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

TEXTMETRICA fontMetrics(TFont* AFont) {
    TEXTMETRICA tm{};
    const HDC dc = GetDC(0);
    if (!dc) {
        tm.tmHeight = 13;
        tm.tmAveCharWidth = 6;
        return tm;
    }
    const HGDIOBJ old = SelectObject(dc, AFont->Handle());
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    return tm;
}

} // namespace

TMemo::TMemo(TComponent* AOwner) : TCustomControl(AOwner), lines_(std::make_unique<TStrings>()) {
    lines_->OnChange = [this] { linesChanged(); };
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 185, 89);
    for (ScrollBarTracker* t : {&vert_, &horz_}) {
        const bool vertical = t == &vert_;
        t->Layout = [this, vertical] { return vertical ? VertScrollBar() : HorzScrollBar(); };
        t->Range = [this, vertical] { return vertical ? vertRange() : horzRange(); };
        t->Scroll = [this, vertical](TScrollCode, int Position) {
            if (vertical) SetTopRow(Position);
            else SetScrollX(Position);
        };
    }
}

TMemo::~TMemo() { Destroying(); }

// ---- Text and lines ------------------------------------------------------------------------------

void TMemo::linesChanged() {
    if (syncing_) return;
    std::string text;
    const auto& lines = lines_->Lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) text += '\n';
        text += lines[i];
    }
    text_ = std::move(text);
    const int n = static_cast<int>(text_.size());
    anchor_ = std::min(anchor_, n);
    caret_ = std::min(caret_, n);
    relayout();
    SetTopRow(topRow_);
    Invalidate();
    if (!ComponentState().Contains(csLoading) && onChange_) onChange_(this);
}

void TMemo::textChanged() {
    std::vector<std::string> lines;
    if (!text_.empty()) {
        std::size_t start = 0;
        for (std::size_t i = 0; i <= text_.size(); ++i)
            if (i == text_.size() || text_[i] == '\n') {
                lines.emplace_back(text_.substr(start, i - start));
                start = i + 1;
            }
    }
    {
        syncing_ = true;
        const ScopeExit done([this] { syncing_ = false; });
        lines_->SetLines(std::move(lines));
    }
    relayout();
    ScrollCaretIntoView();
    Invalidate();
    if (onChange_) onChange_(this);
}

void TMemo::SetText(const std::string& Value) {
    text_.clear();
    for (std::size_t i = 0; i < Value.size(); ++i) {
        // Line breaks of any kind become one "\n".
        if (Value[i] == '\r') {
            text_ += '\n';
            if (i + 1 < Value.size() && Value[i + 1] == '\n') ++i;
        } else {
            text_ += Value[i];
        }
    }
    anchor_ = caret_ = 0;
    topRow_ = scrollX_ = 0;
    textChanged();
}

void TMemo::SetAlignment(TAlignment Value) {
    if (alignment_ == Value) return;
    alignment_ = Value;
    Invalidate();
}

void TMemo::SetWordWrap(bool Value) {
    if (wordWrap_ == Value) return;
    wordWrap_ = Value;
    relayout();
    Invalidate();
}

void TMemo::SetScrollBars(TScrollStyle Value) {
    if (scrollBars_ == Value) return;
    scrollBars_ = Value;
    relayout();
    Invalidate();
}

void TMemo::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    relayout();
}

void TMemo::FontChanged() {
    relayout();
    TCustomControl::FontChanged();
}

unsigned TMemo::WantKeys() const {
    return wkArrows | wkChars | (wantReturns_ ? wkReturn : 0u) | (wantTabs_ ? wkTab : 0u);
}

// ---- Selection -----------------------------------------------------------------------------------

void TMemo::SetSelStart(int Value) {
    anchor_ = caret_ = std::clamp(Value, 0, static_cast<int>(text_.size()));
    goalX_ = -1;
    ScrollCaretIntoView();
    Invalidate();
}

void TMemo::SetSelLength(int Value) {
    const int start = SelStart();
    anchor_ = start;
    caret_ = static_cast<int>(std::clamp<long long>(static_cast<long long>(start) + std::max(0, Value), 0, text_.size()));
    Invalidate();
}

std::string TMemo::SelText() const {
    return text_.substr(static_cast<std::size_t>(SelStart()), static_cast<std::size_t>(SelLength()));
}

void TMemo::SetSelText(const std::string& Value) { replaceSelection(Value, false); }

void TMemo::SelectAll() {
    anchor_ = 0;
    caret_ = static_cast<int>(text_.size());
    Invalidate();
}

void TMemo::CopyToClipboard() {
    if (SelLength() > 0) PutClipboardText(handle_, SelText());
}

void TMemo::CutToClipboard() {
    if (readOnly_ || SelLength() == 0) return;
    if (PutClipboardText(handle_, SelText())) replaceSelection("", true);
}

void TMemo::PasteFromClipboard() {
    if (readOnly_) return;
    const std::string text = WithLineFeeds(ClipboardText(handle_));
    if (!text.empty()) replaceSelection(text, true);
}

void TMemo::ClearSelection() {
    if (!readOnly_ && SelLength() > 0) replaceSelection("", true);
}

TPoint TMemo::CaretPos() const {
    int line = 0, lineStart = 0;
    for (int i = 0; i < caret_; ++i)
        if (text_[static_cast<std::size_t>(i)] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return {caret_ - lineStart, line};
}

void TMemo::SetCaretPos(TPoint Value) {
    int at = 0;
    for (int line = 0; line < Value.Y && at < static_cast<int>(text_.size()); ++at)
        if (text_[static_cast<std::size_t>(at)] == '\n') ++line;
    int end = at;
    while (end < static_cast<int>(text_.size()) && text_[static_cast<std::size_t>(end)] != '\n') ++end;
    SetSelStart(std::min(end, at + std::max(0, Value.X)));
}

void TMemo::replaceSelection(const std::string& AText, bool Limited) {
    if (Limited && readOnly_) return;
    std::string insert = AText;
    if (Limited && maxLength_ > 0) {
        // Keep within MaxLength characters: cut what is inserted at a character boundary.
        const std::size_t kept = Utf8Length(text_) - Utf8Length(SelText());
        std::size_t room = kept >= static_cast<std::size_t>(maxLength_) ? 0 : maxLength_ - kept;
        std::size_t cut = 0;
        while (cut < insert.size() && room > 0) {
            cut = static_cast<std::size_t>(NextChar(insert, static_cast<int>(cut)));
            --room;
        }
        insert.resize(cut);
        if (insert.empty() && SelLength() == 0) return;
    }
    const int start = SelStart();
    text_.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(SelLength()), insert);
    anchor_ = caret_ = start + static_cast<int>(insert.size());
    goalX_ = -1;
    textChanged();
}

void TMemo::moveCaret(int To, bool Extend) {
    caret_ = std::clamp(To, 0, static_cast<int>(text_.size()));
    if (!Extend) anchor_ = caret_;
    else if (SelLength() > 0) SetPrimarySelectionText(SelText());
    ScrollCaretIntoView();
    Invalidate();
}

// ---- Layout --------------------------------------------------------------------------------------

TRect TMemo::TextRect() const {
    TRect r = InflateRect(ClientRect(), -kBorder, -kBorder);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    if (hasVert()) r.Right = std::max(r.Left, r.Right - bar);
    if (hasHorz()) r.Bottom = std::max(r.Top, r.Bottom - GetSystemMetrics(SM_CYHSCROLL));
    return r;
}

ScrollBarLayout TMemo::VertScrollBar() {
    if (!hasVert()) return {};
    const TRect inner = InflateRect(ClientRect(), -kBorder, -kBorder);
    const TRect text = TextRect();
    return LayOutScrollBar({text.Right, inner.Top, inner.Right, text.Bottom}, true, vertRange());
}

ScrollBarLayout TMemo::HorzScrollBar() {
    if (!hasHorz()) return {};
    const TRect inner = InflateRect(ClientRect(), -kBorder, -kBorder);
    const TRect text = TextRect();
    return LayOutScrollBar({inner.Left, text.Bottom, text.Right, inner.Bottom}, false, horzRange());
}

int TMemo::RowHeight() { return std::max(1, static_cast<int>(fontMetrics(Font()).tmHeight)); }

int TMemo::VisibleRows() { return std::max(1, TextRect().Height() / RowHeight()); }

int TMemo::measure(int From, int To) {
    const std::string_view text(text_);
    const int tab = kTabChars * std::max(1, static_cast<int>(fontMetrics(Font()).tmAveCharWidth));
    int x = 0;
    int segment = From;
    for (int i = From; i <= To; ++i) {
        if (i < To && text[static_cast<std::size_t>(i)] != '\t') continue;
        x += MeasureText(Font(), text.substr(static_cast<std::size_t>(segment), static_cast<std::size_t>(i - segment)));
        if (i < To) x = (x / tab + 1) * tab;
        segment = i + 1;
    }
    return x;
}

const std::vector<TMemo::Row>& TMemo::Rows() {
    const int room = std::max(1, TextRect().Width() - 2 * kPadding);
    const bool wrap = wordWrap_ && !hasHorz();
    if (layoutValid_ && (!wrap || layoutWidth_ == room)) return rows_;
    layoutValid_ = true;
    layoutWidth_ = room;
    rows_.clear();
    contentWidth_ = 0;
    const int n = static_cast<int>(text_.size());
    int lineStart = 0;
    while (true) {
        int lineEnd = lineStart;
        while (lineEnd < n && text_[static_cast<std::size_t>(lineEnd)] != '\n') ++lineEnd;
        int s = lineStart;
        do {
            if (!wrap || measure(s, lineEnd) <= room) {
                rows_.push_back({s, lineEnd});
                break;
            }
            // The longest run of characters that fits (at least one), by halving.
            int lo = NextChar(text_, s), hi = lineEnd;
            while (lo < hi) {
                int mid = lo + (hi - lo + 1) / 2;
                while (mid > lo && IsUtf8Continuation(text_[static_cast<std::size_t>(mid)])) --mid;
                if (mid == lo) mid = NextChar(text_, lo);
                if (mid > hi) break;
                if (measure(s, mid) <= room) lo = mid;
                else hi = PreviousChar(text_, mid);
            }
            int cut = lo;
            if (text_[static_cast<std::size_t>(cut)] == ' ') {
                // Spaces where the row ends hang past its edge.
                while (cut < lineEnd && text_[static_cast<std::size_t>(cut)] == ' ') ++cut;
            } else {
                int space = cut - 1;
                while (space > s && text_[static_cast<std::size_t>(space)] != ' ') --space;
                if (space > s || text_[static_cast<std::size_t>(s)] == ' ') cut = space + 1;
            }
            rows_.push_back({s, cut});
            s = cut;
        } while (s < lineEnd);
        if (lineEnd >= n) break;
        lineStart = lineEnd + 1;
    }
    for (const Row& r : rows_) contentWidth_ = std::max(contentWidth_, measure(r.Start, r.End));
    return rows_;
}

int TMemo::contentWidth() {
    Rows();
    return contentWidth_;
}

int TMemo::rowOf(int Offset) {
    const std::vector<Row>& rows = Rows();
    const auto it = std::upper_bound(rows.begin(), rows.end(), Offset, [](int O, const Row& R) { return O < R.Start; });
    return std::max(0, static_cast<int>(it - rows.begin()) - 1);
}

int TMemo::xOf(const Row& ARow, int Offset) { return measure(ARow.Start, std::clamp(Offset, ARow.Start, ARow.End)); }

int TMemo::rowLeft(const Row& ARow) {
    if (alignment_ == taLeftJustify) return 0;
    const int room = std::max(TextRect().Width() - 2 * kPadding, hasHorz() ? contentWidth() : 0);
    const int free = std::max(0, room - measure(ARow.Start, ARow.End));
    return alignment_ == taRightJustify ? free : free / 2;
}

int TMemo::offsetAt(const Row& ARow, int X) {
    std::vector<int> places{ARow.Start};
    for (int at = ARow.Start; at < ARow.End;) places.push_back(at = NextChar(text_, at));
    // The last place at or left of x, by halving; the next one when that is nearer.
    std::size_t lo = 0, hi = places.size() - 1;
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (measure(ARow.Start, places[mid]) <= X) lo = mid;
        else hi = mid - 1;
    }
    int best = places[lo];
    if (lo + 1 < places.size()) {
        const int a = measure(ARow.Start, places[lo]), b = measure(ARow.Start, places[lo + 1]);
        if (X > (a + b) / 2) best = places[lo + 1];
    }
    // A wrapped row ends before its last hanging space, so that the caret stays on it.
    if (best == ARow.End && ARow.End > ARow.Start && ARow.End < static_cast<int>(text_.size()) &&
        text_[static_cast<std::size_t>(ARow.End)] != '\n')
        best = PreviousChar(text_, ARow.End);
    return best;
}

int TMemo::offsetAtPoint(TPoint Client) {
    const std::vector<Row>& rows = Rows();
    const TRect text = TextRect();
    const int y = Client.Y - text.Top;
    const int r = std::clamp(topRow_ + (y < 0 ? -1 : y / RowHeight()), 0, static_cast<int>(rows.size()) - 1);
    const Row& row = rows[static_cast<std::size_t>(r)];
    return offsetAt(row, Client.X - text.Left - kPadding + scrollX_ - rowLeft(row));
}

TRect TMemo::CaretRect() {
    const std::vector<Row>& rows = Rows();
    const int r = rowOf(caret_);
    const Row& row = rows[static_cast<std::size_t>(r)];
    const TRect text = TextRect();
    const int x = text.Left + kPadding + rowLeft(row) + xOf(row, caret_) - scrollX_;
    const int y = text.Top + (r - topRow_) * RowHeight();
    return {x, y, x + 1, y + RowHeight()};
}

ScrollRange TMemo::vertRange() {
    ScrollRange r;
    r.Max = std::max(0, static_cast<int>(Rows().size()) - 1);
    r.Page = VisibleRows();
    r.Position = topRow_;
    return r;
}

ScrollRange TMemo::horzRange() {
    ScrollRange r;
    r.Max = contentWidth() + 2 * kPadding;
    r.Page = std::max(1, TextRect().Width());
    r.Position = scrollX_;
    r.Line = std::max(1, static_cast<int>(fontMetrics(Font()).tmAveCharWidth));
    return r;
}

void TMemo::SetTopRow(int Value) {
    const int top = std::clamp(Value, 0, std::max(0, static_cast<int>(Rows().size()) - VisibleRows()));
    if (top == topRow_) return;
    topRow_ = top;
    Invalidate();
}

void TMemo::SetScrollX(int Value) {
    const int x = horzRange().Clamp(Value);
    if (x == scrollX_) return;
    scrollX_ = x;
    Invalidate();
}

void TMemo::ScrollCaretIntoView() {
    const int r = rowOf(caret_);
    if (r < topRow_) SetTopRow(r);
    else if (r >= topRow_ + VisibleRows()) SetTopRow(r - VisibleRows() + 1);
    const Row& row = Rows()[static_cast<std::size_t>(r)];
    const int x = rowLeft(row) + xOf(row, caret_);
    const int room = std::max(1, TextRect().Width() - 2 * kPadding);
    if (x - scrollX_ >= room) scrollX_ = x - room + 1 + room / 4;
    else if (x < scrollX_) scrollX_ = std::max(0, x - room / 4);
    scrollX_ = std::max(0, scrollX_);
}

// ---- Keys and the mouse --------------------------------------------------------------------------

void TMemo::KeyDown(UINT Key, std::uint8_t Shift) {
    const bool shift = (Shift & ShiftBit(TShiftStateFlag::ssShift)) != 0;
    const bool ctrl = (Shift & ShiftBit(TShiftStateFlag::ssCtrl)) != 0;
    if (const UINT command = EditCommandMessage(EditCommandOf(Key, shift, ctrl))) {
        SendMessageA(handle_, command, 0, 0);
        return;
    }
    const std::vector<Row>& rows = Rows();
    const int r = rowOf(caret_);
    auto toRow = [&](int Target) {
        Target = std::clamp(Target, 0, static_cast<int>(rows.size()) - 1);
        const Row& from = rows[static_cast<std::size_t>(r)];
        if (goalX_ < 0) goalX_ = rowLeft(from) + xOf(from, caret_);
        const Row& to = rows[static_cast<std::size_t>(Target)];
        const int goal = goalX_;
        moveCaret(offsetAt(to, goal - rowLeft(to)), shift);
        goalX_ = goal;
    };
    switch (Key) {
    case VK_LEFT:
        goalX_ = -1;
        if (!shift && SelLength() > 0) moveCaret(SelStart(), false);
        else moveCaret(PreviousChar(text_, caret_), shift);
        return;
    case VK_RIGHT:
        goalX_ = -1;
        if (!shift && SelLength() > 0) moveCaret(SelStart() + SelLength(), false);
        else moveCaret(NextChar(text_, caret_), shift);
        return;
    case VK_UP:
        if (r > 0) toRow(r - 1);
        return;
    case VK_DOWN:
        if (r + 1 < static_cast<int>(rows.size())) toRow(r + 1);
        return;
    case VK_PRIOR:
    case VK_NEXT: {
        const int page = std::max(1, VisibleRows() - 1);
        const int delta = Key == VK_PRIOR ? -page : page;
        SetTopRow(topRow_ + delta);
        toRow(r + delta);
        return;
    }
    case VK_HOME:
        goalX_ = -1;
        moveCaret(ctrl ? 0 : rows[static_cast<std::size_t>(r)].Start, shift);
        return;
    case VK_END: {
        goalX_ = -1;
        if (ctrl) {
            moveCaret(static_cast<int>(text_.size()), shift);
            return;
        }
        const Row& row = rows[static_cast<std::size_t>(r)];
        moveCaret(offsetAt(row, INT_MAX / 2), shift);
        return;
    }
    case VK_DELETE:
        if (readOnly_) return;
        if (SelLength() == 0) caret_ = NextChar(text_, caret_);
        replaceSelection("", true);
        return;
    case 'A':
        if (ctrl) {
            SelectAll();
            SetPrimarySelectionText(SelText());
        }
        return;
    default: TCustomControl::KeyDown(Key, Shift);
    }
}

void TMemo::KeyPress(char32_t Key) {
    if (readOnly_) return;
    if (Key == 8) {
        if (SelLength() == 0) anchor_ = PreviousChar(text_, caret_);
        replaceSelection("", true);
        return;
    }
    if (Key == '\r' || Key == '\n') {
        if (wantReturns_) replaceSelection("\n", true);
        return;
    }
    if (Key == '\t') {
        if (wantTabs_) replaceSelection("\t", true);
        return;
    }
    if (Key < 32 || Key == 127) return;
    std::string utf8;
    AppendUtf8(utf8, Key);
    replaceSelection(utf8, true);
}

void TMemo::DblClick() {
    // The word at the caret (or the run of other characters there) is selected.
    int start = caret_, end = caret_;
    const int n = static_cast<int>(text_.size());
    const bool word = caret_ < n ? isWordChar(text_[static_cast<std::size_t>(caret_)])
                                 : caret_ > 0 && isWordChar(text_[static_cast<std::size_t>(caret_ - 1)]);
    auto same = [&](int I) {
        const char c = text_[static_cast<std::size_t>(I)];
        return c != '\n' && isWordChar(c) == word && (word || c != ' ');
    };
    while (start > 0 && same(start - 1)) --start;
    while (end < n && same(end)) ++end;
    anchor_ = start;
    caret_ = end;
    dragging_ = false;
    if (SelLength() > 0) SetPrimarySelectionText(SelText());
    Invalidate();
    TCustomControl::DblClick();
}

LRESULT TMemo::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_LBUTTONDOWN: {
        if (!FocusOnPress()) return 0;
        const TPoint p = PointFromLParam(LParam);
        if (vert_.Press(handle_, p) || horz_.Press(handle_, p)) {
            Invalidate();
            return 0;
        }
        goalX_ = -1;
        moveCaret(offsetAtPoint(p), (WParam & MK_SHIFT) != 0);
        dragging_ = true;
        SetCapture(handle_);
        return 0;
    }
    case WM_MOUSEMOVE: {
        const TPoint p = PointFromLParam(LParam);
        if (vert_.Tracking()) vert_.Move(p);
        else if (horz_.Tracking()) horz_.Move(p);
        else if (dragging_) moveCaret(offsetAtPoint(p), true);
        return 0;
    }
    case WM_LBUTTONUP:
        vert_.Release();
        horz_.Release();
        if (dragging_) {
            dragging_ = false;
            if (GetCapture() == handle_) ReleaseCapture();
        }
        Invalidate();
        return 0;
    case WM_TIMER:
        if (WParam == ScrollBarTracker::kTimerId) {
            vert_.Timer();
            horz_.Timer();
            return 0;
        }
        break;
    case WM_CAPTURECHANGED:
        if (static_cast<HWND>(LParam) != handle_) {
            vert_.Cancel();
            horz_.Cancel();
            dragging_ = false;
            Invalidate();
        }
        return 0;
    case WM_MOUSEWHEEL:
        SetTopRow(topRow_ - 3 * (GET_WHEEL_DELTA_WPARAM(WParam) / WHEEL_DELTA));
        return 0;
    case WM_MBUTTONDOWN: {
        // The primary selection goes where the middle button is pressed, as X programs paste it.
        if (!FocusOnPress() || readOnly_) return 0;
        std::string primary;
        moveCaret(offsetAtPoint(PointFromLParam(LParam)), false);
        if (GetPrimarySelectionText(primary)) replaceSelection(WithLineFeeds(primary), true);
        return 0;
    }
    case WM_COPY: CopyToClipboard(); return 0;
    case WM_CUT: CutToClipboard(); return 0;
    case WM_PASTE: PasteFromClipboard(); return 0;
    case WM_CLEAR: ClearSelection(); return 0;
    default: break;
    }
    return TCustomControl::WndProc(Msg, WParam, LParam);
}

// ---- Painting ------------------------------------------------------------------------------------

void TMemo::Paint() {
    TCanvas* canvas = Canvas();
    const HDC dc = canvas->Handle();
    TRect inner{};
    DrawSunkenFrame(dc, ClientRect(), inner);
    FillSolid(dc, inner, ColorToRGB(IsEnabled() ? Color() : clBtnFace));
    const bool enabled = IsEnabled();
    if (hasVert()) PaintScrollBar(dc, VertScrollBar(), vertRange(), vert_.Pressed(), enabled);
    if (hasHorz()) PaintScrollBar(dc, HorzScrollBar(), horzRange(), horz_.Pressed(), enabled);
    const TRect text = TextRect();
    if (hasVert() && hasHorz()) FillSolid(dc, {text.Right, text.Bottom, inner.Right, inner.Bottom}, GetSysColor(COLOR_BTNFACE));

    canvas->SetFont(Font());
    const HDC textDc = canvas->Handle();
    const int saved = SaveDC(textDc);
    const ScopeExit restore([&] { RestoreDC(textDc, saved); });
    IntersectClipRect(textDc, text.Left, text.Top, text.Right, text.Bottom);
    SetBkMode(textDc, TRANSPARENT);
    const std::vector<Row>& rows = Rows();
    const int height = RowHeight();
    const bool focused = Focused();
    const int selStart = SelStart(), selEnd = SelStart() + SelLength();
    auto drawRow = [&](const Row& ARow, int X, int Y) {
        // Tabs move the pen on to the next stop; the pieces between them are drawn as they are.
        int segment = ARow.Start;
        for (int i = ARow.Start; i <= ARow.End; ++i) {
            if (i < ARow.End && text_[static_cast<std::size_t>(i)] != '\t') continue;
            if (i > segment)
                TextOutA(textDc, X + measure(ARow.Start, segment), Y, text_.c_str() + segment, i - segment);
            segment = i + 1;
        }
    };
    const int last = std::min(static_cast<int>(rows.size()), topRow_ + VisibleRows() + 1);
    for (int r = topRow_; r < last; ++r) {
        const Row& row = rows[static_cast<std::size_t>(r)];
        const int x = text.Left + kPadding + rowLeft(row) - scrollX_;
        const int y = text.Top + (r - topRow_) * height;
        SetTextColor(textDc, ColorToRGB(enabled ? Font()->Color() : clGrayText));
        drawRow(row, x, y);
        const int a = std::max(selStart, row.Start), b = std::min(selEnd, row.End);
        // The selection shows while the memo has the focus; a selected line break as a space.
        const bool breakSelected = selEnd > row.End && selStart <= row.End && r + 1 < static_cast<int>(rows.size()) &&
                                   rows[static_cast<std::size_t>(r + 1)].Start > row.End;
        if (focused && (a < b || breakSelected)) {
            const int x1 = x + xOf(row, a);
            const int x2 = x + xOf(row, b) + (breakSelected ? MeasureText(Font(), " ") : 0);
            const TRect band{x1, y, x2, y + height};
            const int bandSaved = SaveDC(textDc);
            IntersectClipRect(textDc, band.Left, band.Top, band.Right, band.Bottom);
            FillSolid(textDc, band, GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(textDc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            drawRow(row, x, y);
            RestoreDC(textDc, bandSaved);
        }
    }
    if (focused) FillSolid(textDc, CaretRect(), ColorToRGB(Font()->Color()));
}

// ---- Storage -------------------------------------------------------------------------------------

void RegisterMemoClass(TClassRegistry& R) {
    static const TEnumInfo alignment{"TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}};
    static const TEnumInfo scrollStyle{"TScrollStyle", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}};
    // The lines are stored, not the text; what follows TabOrder comes after it as the designer has it.
    R.Register<TMemo, TCustomControl>()
        .Redeclare("Caption").NotStored()
        .Redeclare("Color").Default(clWindow)
        .Redeclare("TabStop").Default(true)
        .Enumeration("Alignment", alignment, &TMemo::Alignment, &TMemo::SetAlignment).Default(taLeftJustify)
        .WrittenBefore("TabOrder")
        .Object("Lines", &TMemo::Lines, [](TMemo& M, TStrings* V) { M.SetLines(V); })
        .WrittenBefore("TabOrder")
        .Integer("MaxLength", &TMemo::MaxLength, &TMemo::SetMaxLength).Default(0).Range(0, 1 << 30)
        .WrittenBefore("TabOrder")
        .Boolean("ReadOnly", &TMemo::ReadOnly, &TMemo::SetReadOnly).Default(false)
        .WrittenBefore("TabOrder")
        .Enumeration("ScrollBars", scrollStyle, &TMemo::ScrollBars, &TMemo::SetScrollBars).Default(ssNone)
        .WrittenBefore("TabOrder")
        .Boolean("WantReturns", &TMemo::WantReturns, &TMemo::SetWantReturns).Default(true)
        .Boolean("WantTabs", &TMemo::WantTabs, &TMemo::SetWantTabs).Default(false)
        .Boolean("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap).Default(true)
        .Event("OnChange", &TMemo::OnChange, &TMemo::SetOnChange);
}

} // namespace vb
