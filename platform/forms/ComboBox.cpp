/*
 * Implements a combo box that paints itself: a line of text, with a list that drops down in a
 * popup window or, for csSimple, stands inside the control. edit_ holds the text and selection,
 * items_ the strings, and itemIndex_ links the two. Both lists share the row geometry (rowRect,
 * rowAt, lastTop, topShowing), which works from an area and the first row shown. A user's choice
 * ends in choose and an edit in textEdited, and these two call the change handlers. A popup closes
 * in two steps: closeUp hides it, and a posted message frees it later.
 */
#include "platform/forms/ComboBox.h"

#include "platform/core/Exceptions.h"
#include "platform/forms/Form.h"
#include "platform/menus/Menus.h"

#include "platform/core/ScopeExit.h"
#include "platform/forms/Properties.h"
#include "platform/forms/private/ClipboardEditing.h"
#include "platform/forms/private/ControlPaint.h"
#include "platform/forms/private/FrameworkClasses.h"
#include "platform/forms/private/TextEditing.h"
#include "platform/forms/ScrollBarParts.h"
#include "platform/gdi/Canvas.h"
#include "platform/windows/Windows.h"

#include <algorithm>
#include <cctype>

namespace vb {

namespace {

// The rectangles below leave this much on each side for the sunken frame.
constexpr int kBorder = 2;
constexpr int kIndent = 2;
constexpr UINT kFreeList = WM_APP + 0x320; // posted to the combo box: free the closed list's window

// Compares byte by byte. The casts matter: std::tolower is undefined for a negative char, which a
// byte above 0x7F can be.
bool sameNoCase(std::string_view A, std::string_view B) {
    if (A.size() != B.size()) return false;
    for (std::size_t i = 0; i < A.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(A[i])) != std::tolower(static_cast<unsigned char>(B[i]))) return false;
    return true;
}

// The height of a line of text in a font, measured on the screen's DC.
int fontHeightOf(TFont* AFont) {
    const HDC dc = GetDC(0);
    // Without a screen DC there is nothing to measure, so a fixed height keeps the layout going.
    if (!dc) return 13;
    const HGDIOBJ old = SelectObject(dc, AFont->Handle());
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // The DC gets its former font back before it is released, so the control's font does not stay
    // selected in it.
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    // At least 1, since the row functions divide by the height that ItemHeight takes from here.
    return std::max(1, static_cast<int>(tm.tmHeight));
}

// Matches ASCII characters only: a character from 0x80 up cannot be compared with the single byte
// Text[0].
bool startsWithNoCase(const std::string& Text, char32_t Ch) {
    if (Text.empty() || Ch >= 0x80) return false;
    return std::tolower(static_cast<unsigned char>(Text[0])) == std::tolower(static_cast<int>(Ch));
}

} // namespace

// ---- The list that drops down ------------------------------------------------------------------

// A popup window below the combo box that holds the mouse while it is open.
class TComboBox::DropDownList {
public:
    DropDownList(TComboBox& Combo, int AMark) : combo_(Combo), mark_(AMark) {
        const int count = Combo.items_->Count();
        // 20 items with a DropDownCount of 8 give 8 rows, 3 items give 3, and an empty list still
        // opens one row high. std::clamp needs dropDownCount_ to be at least 1, the lower end of
        // its registered range.
        rows_ = std::clamp(count, 1, Combo.dropDownCount_);
        // As high as the first rows; variable rows further down show as far as they fit.
        int height = 0;
        for (int i = 0; i < rows_; ++i) height += count > 0 ? Combo.ItemHeights(i) : Combo.ItemHeight();
        // The 2 is the one-pixel frame above and below: 8 rows of 13 make a window 106 high.
        const TSize size{Combo.Width(), height + 2};
        TPoint at = Combo.ClientToScreen(Point(0, Combo.Height()));
        // Above the box where the screen ends below it.
        if (at.Y + size.cy > GetSystemMetrics(SM_CYSCREEN)) at.Y = Combo.ClientToScreen(Point(0, 0)).Y - size.cy;
        // Has to be set before the next line, because area() works from size_. A mark of -1 counts
        // as row 0 there.
        size_ = size;
        top_ = Combo.topShowing(area(), 0, std::max(mark_, 0));
        // The tracker's functions keep this pointer, so the object must stay where it is. Passing
        // the unique_ptr from list_ to retired_ does not move it.
        tracker_.Layout = [this] { return bar(); };
        tracker_.Range = [this] { return range(); };
        tracker_.Scroll = [this](TScrollCode, int Position) { SetTop(Position); };
        // With the form's window as owner, the popup stays above the form and is destroyed along
        // with it.
        HWND owner = 0;
        if (TForm* form = Combo.GetParentForm(); form && form->HandleAllocated()) owner = form->Handle();
        window_ = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "VelbrantComboList", "", WS_POPUP,
                                  at.X, at.Y, size.cx, size.cy, owner, 0, 0,
                                  [this](HWND H, UINT M, WPARAM W, LPARAM L) {
                                      // The test of retired_ matters at the end: the destructor
                                      // sets window_ to 0, and messages sent by DestroyWindow must
                                      // not make a retired list take up its handle again.
                                      if (!window_ && !retired_) window_ = H; // messages come before CreateWindowExA returns
                                      return H == window_ ? proc(M, W, L) : DefWindowProcA(H, M, W, L);
                                  });
        if (!window_) throw EOutOfResources("Cannot create the list of a combo box");
        // Shown without activation, so the combo box keeps the keyboard focus and its KeyDown
        // moves the mark in here.
        ShowWindow(window_, SW_SHOWNOACTIVATE);
        // With the capture, presses outside the popup come to proc too, which is how it learns
        // that it should close.
        SetCapture(window_);
    }
    ~DropDownList() {
        const HWND window = window_;
        window_ = 0;
        // The window may be gone already if its owner, the form's window, was destroyed first.
        if (window && IsWindow(window)) DestroyWindow(window);
    }
    // Closed: out of sight and without the mouse; the window itself goes later.
    void Retire() {
        // Set before the rest, because ReleaseCapture and ShowWindow send messages. proc hands
        // them to the default procedure once this is true, so a WM_CAPTURECHANGED does not lead
        // back into closeUp.
        retired_ = true;
        tracker_.Cancel();
        if (GetCapture() == window_) ReleaseCapture();
        ShowWindow(window_, SW_HIDE);
    }

    HWND Window() const { return window_; }
    int Mark() const { return mark_; }
    int Top() const { return top_; }
    void SetMark(int Index) {
        const int count = combo_.items_->Count();
        if (count == 0) return;
        // Callers may pass a mark outside the items, such as mark - page; it stops at the first or
        // last row. An index of -1 therefore marks row 0.
        mark_ = std::clamp(Index, 0, count - 1);
        top_ = combo_.topShowing(area(), top_, mark_);
        InvalidateRect(window_, nullptr, TRUE);
    }
    void SetTop(int ATop) {
        // lastTop as the upper bound keeps the list from scrolling on into empty space below the
        // last item.
        top_ = std::clamp(ATop, 0, combo_.lastTop(area()));
        InvalidateRect(window_, nullptr, TRUE);
    }
    int Rows() const { return rows_; }
    TRect ItemRect(int Index) const { return combo_.rowRect(area(), top_, Index); }

private:
    // Where the rows are: inside the frame (the scroll bar's width does not change their heights).
    TRect rowsArea() const { return {1, 1, size_.cx - 1, size_.cy - 1}; }
    // And left of the scroll bar.
    TRect area() const {
        // An empty Bar means that no scroll bar is needed, and the rows then get the full width.
        const ScrollBarLayout layout = bar();
        return {1, 1, layout.Bar.IsEmpty() ? size_.cx - 1 : layout.Bar.Left, size_.cy - 1};
    }
    ScrollRange range() const {
        ScrollRange r;
        r.Max = std::max(0, combo_.items_->Count() - 1);
        // Uses rowsArea() and not area(): area() asks bar(), which asks range(), and that would
        // never end. With 20 items and lastTop 12, Page is 8 and Max 19, so the furthest position
        // is 19 - 8 + 1 = 12.
        r.Page = std::max(1, combo_.items_->Count() - combo_.lastTop(rowsArea()));
        r.Position = top_;
        return r;
    }
    ScrollBarLayout bar() const {
        // rows_ is fixed when the list opens, so items added while it is open can bring up a
        // scroll bar but do not make the window higher.
        if (combo_.items_->Count() <= rows_) return {};
        const TRect rect{size_.cx - 1 - GetSystemMetrics(SM_CXVSCROLL), 1, size_.cx - 1, size_.cy - 1};
        return LayOutScrollBar(rect, true, range());
    }
    int itemAt(TPoint P) const { return combo_.rowAt(area(), top_, P); }

    LRESULT proc(UINT Msg, WPARAM WParam, LPARAM LParam) {
        if (retired_) return DefWindowProcA(window_, Msg, WParam, LParam);
        switch (Msg) {
        // Reported as erased: paint fills the whole client area itself, and erasing first would
        // only flicker.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            const HDC dc = BeginPaint(window_, &ps);
            // Runs on every way out, also when an owner-draw handler called from paint throws.
            const ScopeExit end([&] { EndPaint(window_, &ps); });
            if (dc) paint(dc);
            return 0;
        }
        case WM_MOUSEMOVE: {
            const TPoint p = PointFromLParam(LParam);
            if (tracker_.Tracking()) {
                tracker_.Move(p);
            } else if (const int index = itemAt(p); index >= 0 && index != mark_) {
                // Set directly and not through SetMark, so moving the mouse over a row that is
                // partly visible does not scroll the list under it.
                mark_ = index;
                InvalidateRect(window_, nullptr, TRUE);
            }
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: {
            const TPoint p = PointFromLParam(LParam);
            TRect client{};
            GetClientRect(window_, &client);
            if (!client.Contains(p)) {
                // closeUp passes this object from list_ to retired_ without destroying it, so the
                // code can still return through here.
                combo_.closeUp(false); // a press outside: the list goes, nothing is chosen
                return 0;
            }
            pressedInside_ = true;
            if (Msg == WM_LBUTTONDOWN || Msg == WM_LBUTTONDBLCLK) tracker_.Press(window_, p);
            return 0;
        }
        case WM_LBUTTONUP: {
            // The press on the arrow went to the combo box, but the list has taken the capture
            // since, so the release arrives here and the button has to be let go from here.
            combo_.buttonDown_ = false;
            combo_.Invalidate();
            if (tracker_.Tracking()) {
                // Releasing the scroll bar gives up the capture, and the WM_CAPTURECHANGED that
                // follows would close the list. The flag holds that off until SetCapture takes the
                // mouse back.
                holding_ = true;
                tracker_.Release();
                holding_ = false;
                SetCapture(window_);
                return 0;
            }
            // The release of the press that opened the list leaves it open, unless the mouse was
            // dragged onto an item.
            const int index = itemAt(PointFromLParam(LParam));
            // An index of -1 stands for a release outside the rows or below the last item, and the
            // list then stays open.
            if (index >= 0) {
                mark_ = index;
                combo_.closeUp(true);
            }
            return 0;
        }
        case WM_TIMER:
            if (WParam == ScrollBarTracker::kTimerId) tracker_.Timer();
            return 0;
        case WM_MOUSEWHEEL:
            // Three rows a notch: a delta of 120 lowers top_ by 3, one of -240 raises it by 6. A
            // delta smaller than a notch divides to 0 and moves nothing.
            SetTop(top_ - 3 * (GET_WHEEL_DELTA_WPARAM(WParam) / WHEEL_DELTA));
            return 0;
        case WM_CAPTURECHANGED:
            // LParam is the window that gets the capture. When another one takes it, the list
            // could no longer see presses outside itself, so it closes without a choice.
            if (!holding_ && static_cast<HWND>(LParam) != window_) combo_.closeUp(false);
            return 0;
        default: return DefWindowProcA(window_, Msg, WParam, LParam);
        }
    }

    void paint(HDC DC) {
        TRect client{};
        GetClientRect(window_, &client);
        FillSolid(DC, client, ColorToRGB(combo_.Color()));
        FrameRect(DC, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
        const ScrollBarLayout layout = bar();
        if (!layout.Bar.IsEmpty()) PaintScrollBar(DC, layout, range(), tracker_.Pressed(), true);
        const TRect rows = area();
        const int saved = SaveDC(DC);
        const ScopeExit restore([&] { RestoreDC(DC, saved); });
        // The last visible row may reach past the bottom; the clip keeps it off the frame, and
        // text off the scroll bar.
        IntersectClipRect(DC, rows.Left, rows.Top, rows.Right, rows.Bottom);
        for (int i = top_; i < combo_.items_->Count(); ++i) {
            const TRect r = ItemRect(i);
            if (r.Top >= rows.Bottom) break;
            TOwnerDrawState state;
            // paintItem draws a focus rectangle for odFocused in the owner-drawn styles; in the
            // others odSelected alone has an effect.
            if (i == mark_) state = TOwnerDrawState{odSelected, odFocused};
            combo_.paintItem(DC, i, r, state);
        }
    }

    TComboBox& combo_;
    HWND window_ = 0;
    // The highlighted row, or -1. It is separate from the combo box's itemIndex_ until
    // closeUp(true) passes it to choose, so Escape can drop it.
    int mark_ = -1;
    // The first row shown, kept between 0 and lastTop by SetTop.
    int top_ = 0;
    int rows_ = 1;
    TSize size_{0, 0};
    bool retired_ = false;
    bool holding_ = false; // the scroll bar gives the mouse back: the list keeps it
    bool pressedInside_ = false;
    ScrollBarTracker tracker_;
};

// ---- TComboBox -----------------------------------------------------------------------------------

TComboBox::TComboBox(TComponent* AOwner)
    : TCustomControl(AOwner), items_(std::make_unique<TStrings>()), editing_(std::make_unique<LineEditing>()), edit_(*editing_) {
    // The program can change the strings directly through Items, and this is how the control hears
    // of it.
    items_->OnChange = [this] { itemsChanged(); };
    simpleTracker_.Layout = [this] { return simpleBar(); };
    simpleTracker_.Range = [this] { return simpleRange(); };
    simpleTracker_.Scroll = [this](TScrollCode, int Position) { SetSimpleTop(Position); };
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 145, 21);
}

TComboBox::~TComboBox() {
    Destroying();
    // The lists go while the members they reach through combo_ still exist.
    list_.reset();
    retired_.reset();
}

const std::string& TComboBox::Text() const { return edit_.Text; }
int TComboBox::SelStart() const { return edit_.SelStart(); }
int TComboBox::SelLength() const { return edit_.SelLength(); }

void TComboBox::SetStyle(TComboBoxStyle Value) {
    if (style_ == Value) return;
    // A simple box has no popup, so an open one is closed while the old style still holds.
    if (Value == csSimple) closeUp(false);
    style_ = Value;
    // Without editing, the text has to be that of the chosen item, so free text such as "abc" with
    // no index becomes empty. During loading it stays, as the items may not have been read yet.
    if (!editable() && !ComponentState().Contains(csLoading))
        edit_.Text = itemIndex_ >= 0 ? items_->Strings(itemIndex_) : std::string();
    simpleTop_ = 0;
    measuredChanged();
}

void TComboBox::itemsChanged() {
    // sortItems writes the strings back with SetLines, which reports a change again; the flag
    // stops that from sorting without end.
    if (sorting_) return;
    heights_.clear();
    // Sorting comes before the index is checked, because sortItems looks up itemIndex_ anew when
    // it changes the order.
    if (sorted_ && !ComponentState().Contains(csLoading)) sortItems();
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    // The inner max keeps the bounds in order for an empty list, where Count() - 1 is -1.
    simpleTop_ = std::clamp(simpleTop_, 0, std::max(0, items_->Count() - 1));
    if (list_) InvalidateRect(list_->Window(), nullptr, TRUE);
    Invalidate();
}

void TComboBox::measuredChanged() {
    // An empty cache no longer matches the number of items, so ItemHeights measures again when
    // next asked. Changes of font, style, item height and measuring handler all come through here.
    heights_.clear();
    if (list_) InvalidateRect(list_->Window(), nullptr, TRUE);
    Invalidate();
}

void TComboBox::FontChanged() {
    TCustomControl::FontChanged();
    measuredChanged();
}

void TComboBox::SetOnDrawItem(TDrawItemEvent Value) {
    onDrawItem_ = std::move(Value);
    Invalidate();
}

void TComboBox::SetOnMeasureItem(TMeasureItemEvent Value) {
    onMeasureItem_ = std::move(Value);
    measuredChanged();
}

int TComboBox::ItemHeights(int Index) {
    const int count = items_->Count();
    if (style_ != csOwnerDrawVariable || Index < 0 || Index >= count) return ItemHeight();
    // The cache counts as valid when it has one height for each item.
    if (static_cast<int>(heights_.size()) != count) {
        // Measured all at once, as the list asks for them; a handler that changes the items
        // leaves nothing kept.
        std::vector<int> heights(static_cast<std::size_t>(count));
        const int standard = ItemHeight();
        for (int i = 0; i < count; ++i) {
            int h = standard;
            if (onMeasureItem_) onMeasureItem_(this, i, h);
            // A handler's 0 or negative height becomes 1, so each row takes up space and rowAt can
            // find it; the top end is the same 1000 as for ItemHeight.
            heights[static_cast<std::size_t>(i)] = std::clamp(h, 1, 1000);
        }
        if (items_->Count() != count) return standard;
        // Filled apart and moved in at the end, because a handler may change the items or a
        // property and so clear heights_ in the middle of the loop.
        heights_ = std::move(heights);
    }
    return heights_[static_cast<std::size_t>(Index)];
}

TRect TComboBox::rowRect(const TRect& Area, int Top, int Index) {
    if (style_ != csOwnerDrawVariable) {
        const int h = ItemHeight();
        // With Area.Top 1, rows of 13 and Top 5, row 7 gets y = 1 + 2 * 13 = 27. A row before Top
        // lands above the area.
        const int y = Area.Top + (Index - Top) * h;
        return {Area.Left, y, Area.Right, y + h};
    }
    int y = Area.Top;
    // At most one of the two loops runs: the first adds the rows from Top down to Index, the
    // second takes off those from Index up to Top.
    for (int i = Top; i < Index; ++i) y += ItemHeights(i);
    for (int i = Index; i < Top; ++i) y -= ItemHeights(i);
    return {Area.Left, y, Area.Right, y + ItemHeights(Index)};
}

int TComboBox::rowAt(const TRect& Area, int Top, TPoint P) {
    if (!Area.Contains(P)) return -1;
    const int count = items_->Count();
    if (style_ != csOwnerDrawVariable) {
        // The inverse of rowRect: with Area.Top 1, rows of 13 and Top 5, a P.Y of 30 gives 5 + 29
        // / 13 = 7. ItemHeight is at least 1, so the division holds.
        const int index = Top + (P.Y - Area.Top) / ItemHeight();
        return index < count ? index : -1;
    }
    int y = Area.Top;
    for (int i = Top; i < count; ++i) {
        // Here y is the lower edge of row i, and the first row whose edge lies below the point is
        // the one hit.
        y += ItemHeights(i);
        if (P.Y < y) return i;
    }
    return -1;
}

int TComboBox::lastTop(const TRect& Area) {
    // Scrolled to the end, the last items fill the rows.
    const int count = items_->Count();
    if (count == 0) return 0;
    // 20 items in an area 104 high with rows of 13 show 8 at a time, so the last top is 12. An
    // area lower than one row still counts as one.
    if (style_ != csOwnerDrawVariable) return std::max(0, count - std::max(1, Area.Height() / ItemHeight()));
    // Variable rows are tried from the end: top moves up as long as the items from there to the
    // last one fit whole. The last item is shown even when it alone is too high.
    int top = count - 1;
    while (top > 0 && rowRect(Area, top - 1, count - 1).Bottom <= Area.Bottom) --top;
    return top;
}

int TComboBox::topShowing(const TRect& Area, int Top, int Index) {
    Top = std::clamp(Top, 0, std::max(0, items_->Count() - 1));
    // A row at or above the top becomes the top itself; a negative Index gives 0.
    if (Index <= Top) return std::max(0, Index);
    if (style_ != csOwnerDrawVariable) {
        const int rows = std::max(1, Area.Height() / ItemHeight());
        // Scrolls just far enough to make Index the bottom row: with 8 rows, Top 0 and Index 10
        // the result is 3. The loop below does the same for variable heights, one row at a time.
        return Index >= Top + rows ? Index - rows + 1 : Top;
    }
    while (Top < Index && rowRect(Area, Top, Index).Bottom > Area.Bottom) ++Top;
    return Top;
}

void TComboBox::paintItem(HDC DC, int Index, const TRect& Rect, TOwnerDrawState State) {
    const bool selected = State.Contains(odSelected);
    if (ownerDrawn()) {
        // The program paints on the combo box's canvas, lent the DC of the list or the box.
        TCanvas* canvas = Canvas();
        // The canvas may be in the middle of painting the box, so its own DC is put back
        // afterwards, even when the handler throws.
        const HDC before = canvas->HandleAllocated() ? canvas->Handle() : 0;
        canvas->SetHandle(DC);
        const ScopeExit back([&] { canvas->SetHandle(before); });
        canvas->SetFont(Font());
        canvas->Brush()->SetColor(selected ? clHighlight : Color());
        if (selected) canvas->Font()->SetColor(clHighlightText);
        // Paint passes itemIndex_, which is -1 when nothing is chosen. The handler then is not
        // called and the background alone is painted.
        if (Index < 0 || Index >= items_->Count()) {
            canvas->FillRect(Rect);
        } else if (onDrawItem_) {
            onDrawItem_(this, Index, Rect, State);
        } else {
            canvas->FillRect(Rect);
            canvas->TextOut(Rect.Left + kIndent, Rect.Top, items_->Strings(Index));
        }
        // Drawn after the handler, which would otherwise paint over it.
        if (State.Contains(odFocused)) DrawFocusRect(canvas->Handle(), &Rect);
        return;
    }
    // Rows that are not selected are not filled here; the callers have already painted the list's
    // background.
    if (selected) FillSolid(DC, Rect, GetSysColor(COLOR_HIGHLIGHT));
    if (Index < 0 || Index >= items_->Count()) return;
    const HGDIOBJ oldFont = SelectObject(DC, Font()->Handle());
    SetBkMode(DC, TRANSPARENT);
    SetTextColor(DC, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ColorToRGB(Font()->Color()));
    const std::string& text = items_->Strings(Index);
    TRect textRect{Rect.Left + kIndent, Rect.Top, Rect.Right, Rect.Bottom};
    // DT_NOPREFIX shows an & in an item as it is, instead of underlining the next letter.
    DrawTextA(DC, text.c_str(), static_cast<int>(text.size()), &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SelectObject(DC, oldFont);
}

// ---- The list of a simple combo box --------------------------------------------------------

int TComboBox::simpleEditHeight() {
    // As high as an edit box in the font.
    return std::min(Height(), fontHeightOf(Font()) + 8);
}

TRect TComboBox::SimpleListRect() const {
    if (style_ != csSimple) return {0, 0, 0, 0};
    const int top = const_cast<TComboBox*>(this)->simpleEditHeight();
    // When the control is no higher than its edit part, top and bottom meet and the list is empty,
    // not upside down.
    return {0, top, Width(), std::max(top, Height())};
}

TRect TComboBox::SimpleRowsRect() const {
    const TRect list = SimpleListRect();
    if (list.IsEmpty()) return {0, 0, 0, 0};
    auto* self = const_cast<TComboBox*>(this);
    TRect rows{list.Left + kBorder, list.Top + kBorder, std::max(list.Left + kBorder, list.Right - kBorder),
               std::max(list.Top + kBorder, list.Bottom - kBorder)};
    // Room for a scroll bar once the items are more than the rows show.
    const int count = items_->Count();
    // A control 100 high with a 13-pixel font has its edit part 21 high and rows from 23 to 98.
    // Five rows end at 88 and fit; a sixth ends at 101, so the scroll bar appears.
    if (count > 0 && self->rowRect(rows, 0, count - 1).Bottom > rows.Bottom)
        rows.Right = std::max(rows.Left, rows.Right - GetSystemMetrics(SM_CXVSCROLL));
    return rows;
}

ScrollRange TComboBox::simpleRange() {
    const int count = items_->Count();
    ScrollRange r;
    r.Max = std::max(0, count - 1);
    // Chosen so that the scroll bar's furthest position, Max - Page + 1, is exactly lastTop.
    r.Page = std::max(1, count - lastTop(SimpleRowsRect()));
    r.Position = simpleTop_;
    return r;
}

ScrollBarLayout TComboBox::simpleBar() {
    const TRect list = SimpleListRect();
    const TRect rows = SimpleRowsRect();
    // SimpleRowsRect has already decided whether there is a bar: if it left the right edge at the
    // frame, there is no room for one and none is needed.
    if (list.IsEmpty() || rows.Right >= list.Right - kBorder) return {};
    return LayOutScrollBar({rows.Right, rows.Top, list.Right - kBorder, rows.Bottom}, true, simpleRange());
}

void TComboBox::SetSimpleTop(int Value) {
    const int top = std::clamp(Value, 0, lastTop(SimpleRowsRect()));
    if (top == simpleTop_) return;
    simpleTop_ = top;
    Invalidate();
}

TRect TComboBox::SimpleItemRect(int Index) {
    if (style_ != csSimple) return {0, 0, 0, 0};
    return rowRect(SimpleRowsRect(), simpleTop_, Index);
}

void TComboBox::paintSimpleList(HDC DC) {
    TRect inner{};
    DrawSunkenFrame(DC, SimpleListRect(), inner);
    FillSolid(DC, inner, ColorToRGB(IsEnabled() ? Color() : clBtnFace));
    const ScrollBarLayout layout = simpleBar();
    if (!layout.Bar.IsEmpty()) PaintScrollBar(DC, layout, simpleRange(), simpleTracker_.Pressed(), IsEnabled());
    const TRect rows = SimpleRowsRect();
    const int saved = SaveDC(DC);
    const ScopeExit restore([&] { RestoreDC(DC, saved); });
    IntersectClipRect(DC, rows.Left, rows.Top, rows.Right, rows.Bottom);
    for (int i = simpleTop_; i < items_->Count(); ++i) {
        const TRect r = rowRect(rows, simpleTop_, i);
        if (r.Top >= rows.Bottom) break;
        // No odFocused here: in the simple list the chosen item is highlighted without a focus
        // rectangle.
        paintItem(DC, i, r, i == itemIndex_ ? TOwnerDrawState{odSelected} : TOwnerDrawState{});
    }
}

void TComboBox::sortItems() {
    std::vector<std::string> lines = items_->Lines();
    // Case is ignored, and the stable sort keeps "Apple" and "apple" in the order in which they
    // stood.
    std::stable_sort(lines.begin(), lines.end(), [](const std::string& A, const std::string& B) {
        return std::lexicographical_compare(A.begin(), A.end(), B.begin(), B.end(), [](char X, char Y) {
            return std::tolower(static_cast<unsigned char>(X)) < std::tolower(static_cast<unsigned char>(Y));
        });
    });
    // Lines already in order are not written back, which spares a change report and leaves the
    // index alone.
    if (lines == items_->Lines()) return;
    sorting_ = true;
    const ScopeExit done([this] { sorting_ = false; });
    items_->SetLines(std::move(lines));
    // The old index may point to another string now, so it is looked up by the text: with "b", "a"
    // and the text "b", index 0 becomes 1. The comparison is exact, and of equal strings the first
    // one wins.
    itemIndex_ = -1;
    for (int i = 0; i < items_->Count(); ++i)
        if (items_->Strings(i) == edit_.Text) {
            itemIndex_ = i;
            break;
        }
}

void TComboBox::SetSorted(bool Value) {
    if (sorted_ == Value) return;
    sorted_ = Value;
    if (sorted_ && !ComponentState().Contains(csLoading)) sortItems();
    Invalidate();
}

void TComboBox::SetItemIndex(int Value) {
    if (ComponentState().Contains(csLoading)) {
        // The items are read after the index, so it cannot be checked yet; Loaded takes it up from
        // here.
        readItemIndex_ = Value;
        return;
    }
    // Any index outside the items means no choice, and the text is emptied with it.
    const int index = Value < 0 || Value >= items_->Count() ? -1 : Value;
    itemIndex_ = index;
    if (style_ == csSimple && index >= 0) simpleTop_ = topShowing(SimpleRowsRect(), simpleTop_, index);
    edit_.Text = index >= 0 ? items_->Strings(index) : std::string();
    // With the anchor at the start and the caret at the end, the whole new text is selected.
    // OnChange and OnSelect are not called from here; choose does that for the user's actions.
    edit_.Anchor = 0;
    edit_.Caret = static_cast<int>(edit_.Text.size());
    scroll_ = 0;
    if (list_) list_->SetMark(index);
    Invalidate();
}

void TComboBox::SetText(const std::string& Value) {
    if (ComponentState().Contains(csLoading)) {
        edit_.Text = Value;
        return;
    }
    if (!editable()) {
        // A box without editing can show only its items: a text that is not among them is ignored,
        // while an empty one clears the choice.
        const int index = items_->IndexOf(Value);
        if (index >= 0 || Value.empty()) SetItemIndex(index);
        return;
    }
    edit_.Text = Value;
    edit_.Anchor = edit_.Caret = static_cast<int>(Value.size());
    // Free text is allowed here, so the index follows it: the first item exactly equal to the
    // text, or -1 when there is none.
    itemIndex_ = -1;
    for (int i = 0; i < items_->Count(); ++i)
        if (items_->Strings(i) == Value) {
            itemIndex_ = i;
            break;
        }
    Invalidate();
}

void TComboBox::Loaded() {
    TCustomControl::Loaded();
    // The index was read before the items; the text stays as it was read.
    if (readItemIndex_ >= 0 && readItemIndex_ < items_->Count()) itemIndex_ = readItemIndex_;
    readItemIndex_ = -1;
}

// An itemHeight_ of 0 means that the rows follow the font.
int TComboBox::ItemHeight() { return itemHeight_ > 0 ? itemHeight_ : fontHeightOf(Font()); }

void TComboBox::SetItemHeight(int Value) {
    if (ComponentState().Contains(csLoading)) itemHeightStored_ = true;
    itemHeight_ = std::clamp(Value, 0, 1000);
    measuredChanged();
}

std::string TComboBox::SelText() const {
    return edit_.Text.substr(static_cast<std::size_t>(edit_.SelStart()), static_cast<std::size_t>(edit_.SelLength()));
}

void TComboBox::SelectAll() {
    edit_.Anchor = 0;
    edit_.Caret = static_cast<int>(edit_.Text.size());
    Invalidate();
}

unsigned TComboBox::WantKeys() const {
    // Return and Escape are asked for while the list is open, when KeyDown uses them to accept or
    // drop the mark.
    return wkArrows | (editable() ? wkChars : 0u) | (list_ ? wkReturn | wkEscape : 0u);
}

HWND TComboBox::ListHandle() const { return list_ ? list_->Window() : 0; }
int TComboBox::ListMark() const { return list_ ? list_->Mark() : -1; }
int TComboBox::ListTop() const { return list_ ? list_->Top() : 0; }
TRect TComboBox::ListItemRect(int Index) const { return list_ ? list_->ItemRect(Index) : TRect{}; }

TRect TComboBox::ButtonRect() const {
    if (style_ == csSimple) return {0, 0, 0, 0};
    const int w = GetSystemMetrics(SM_CXVSCROLL);
    // For a box 145 wide and a scroll bar width of 17, the button runs from 126 to 143. The max
    // calls keep the rectangle from turning inside out in a very small box.
    return {std::max(kBorder, Width() - kBorder - w), kBorder, Width() - kBorder, std::max(kBorder, Height() - kBorder)};
}

TRect TComboBox::TextRect() const {
    if (style_ == csSimple) {
        const int bottom = const_cast<TComboBox*>(this)->simpleEditHeight() - kBorder;
        return {kBorder, kBorder, std::max(kBorder, Width() - kBorder), std::max(kBorder, bottom)};
    }
    return {kBorder, kBorder, ButtonRect().Left, std::max(kBorder, Height() - kBorder)};
}

void TComboBox::SetDroppedDown(bool Value) {
    if (Value == DroppedDown()) return;
    if (!Value) {
        closeUp(false);
        return;
    }
    if (style_ == csSimple || !HandleAllocated() || !Showing()) return;
    // Kept in a local because the OnDropDown handler may destroy the box. The test after it asks
    // for the window first and reads list_ only if that still exists; the handler may also have
    // opened the list itself.
    const HWND self = Handle();
    if (onDropDown_) onDropDown_(this);
    if (!IsWindow(self) || list_) return;
    // The chosen item is marked; in a drop-down box the first item that starts with the text.
    int mark = itemIndex_;
    // With "ba" typed, "Bach" is marked, whatever the case. An item shorter than the text cannot
    // match, as the lengths then differ. The search stops at the first hit.
    if (mark < 0 && editable() && !edit_.Text.empty())
        for (int i = 0; i < items_->Count() && mark < 0; ++i)
            if (sameNoCase(std::string_view(items_->Strings(i)).substr(0, edit_.Text.size()), edit_.Text)) mark = i;
    list_ = std::make_unique<DropDownList>(*this, mark);
    Invalidate();
}

void TComboBox::closeUp(bool Choose) {
    if (!list_) return;
    // Read now, as list_ is empty after the move below. That emptiness also makes a nested closeUp
    // return at once.
    const int mark = list_->Mark();
    // The window cannot go while it handles the message that closed it: it goes from the queue.
    list_->Retire();
    retired_ = std::move(list_);
    buttonDown_ = false;
    Invalidate();
    if (HandleAllocated()) PostMessageA(handle_, kFreeList, 0, 0);
    // A list that goes with the box or its form (the form's window takes the list's with it)
    // goes quietly: no handler runs on what is being freed.
    const TForm* form = GetParentForm();
    if (ComponentState().Contains(csDestroying) || (form && form->ComponentState().Contains(csDestroying))) return;
    // The handlers run by choose may destroy the box, so the handle is copied and tested before a
    // member is touched again. OnCloseUp comes after the choice and sees the new index.
    const HWND self = handle_;
    if (Choose && mark >= 0) choose(mark);
    if (self && IsWindow(self) && onCloseUp_) onCloseUp_(this);
}

void TComboBox::choose(int Index) {
    if (items_->Count() == 0) return;
    // The keys rely on this: Down on the last item asks for one too many and stays there.
    Index = std::clamp(Index, 0, items_->Count() - 1);
    // Choosing what is already shown calls no handler. The text is compared too, since an edited
    // text may differ from the item.
    if (Index == itemIndex_ && edit_.Text == items_->Strings(Index)) return;
    SetItemIndex(Index);
    SelectAll();
    const HWND self = handle_;
    Click();
    // A click handler may have destroyed the box, and its members must not be read then.
    if (self && !IsWindow(self)) return;
    // Just one of the two runs: OnChange is called for a choice when no OnSelect is set.
    if (onSelect_) onSelect_(this);
    else if (onChange_) onChange_(this);
}

void TComboBox::textEdited() {
    // Once the text differs from its item, the choice is gone. Typing it back does not restore the
    // index, as no search is made here.
    if (itemIndex_ >= 0 && edit_.Text != items_->Strings(itemIndex_)) itemIndex_ = -1;
    Invalidate();
    if (onChange_) onChange_(this);
}

void TComboBox::KeyDown(UINT Key, std::uint8_t Shift) {
    const bool shift = (Shift & ShiftBit(TShiftStateFlag::ssShift)) != 0;
    const bool ctrl = (Shift & ShiftBit(TShiftStateFlag::ssCtrl)) != 0;
    const int count = items_->Count();
    if (list_) {
        // One row less than shown, so that a page step keeps one row in view: 8 rows move by 7.
        const int page = std::max(1, list_->Rows() - 1);
        const int mark = list_->Mark();
        switch (Key) {
        // SetMark and choose clamp, so the steps here need no bounds test. Without a mark, Up goes
        // to the first row.
        case VK_UP: list_->SetMark(mark < 0 ? 0 : mark - 1); return;
        case VK_DOWN: list_->SetMark(mark + 1); return;
        case VK_PRIOR: list_->SetMark(mark - page); return;
        case VK_NEXT: list_->SetMark(mark < 0 ? page : mark + page); return;
        case VK_RETURN:
        case VK_F4: closeUp(true); return;
        case VK_ESCAPE: closeUp(false); return;
        default: break;
        }
        // In an editable box, Home and End belong to the text and pass on to the edit line below.
        if (!editable() && (Key == VK_HOME || Key == VK_END)) {
            list_->SetMark(Key == VK_HOME ? 0 : count - 1);
            return;
        }
    } else {
        // Without an open popup the keys choose at once, so each step that changes the item calls
        // the handlers. The page is that of the simple list, or of the popup as it would open.
        const int page = style_ == csSimple ? std::max(1, simpleRange().Page - 1) : std::max(1, std::min(count, dropDownCount_) - 1);
        switch (Key) {
        case VK_F4: SetDroppedDown(true); return;
        case VK_UP: choose(itemIndex_ < 0 ? 0 : itemIndex_ - 1); return;
        case VK_DOWN: choose(itemIndex_ + 1); return;
        case VK_PRIOR: choose(itemIndex_ - page); return;
        case VK_NEXT: choose(itemIndex_ < 0 ? page : itemIndex_ + page); return;
        default: break;
        }
        if (!editable()) {
            switch (Key) {
            case VK_LEFT: choose(itemIndex_ < 0 ? 0 : itemIndex_ - 1); return;
            case VK_RIGHT: choose(itemIndex_ + 1); return;
            case VK_HOME: choose(0); return;
            // For an empty list this passes -1, which is harmless because choose returns before it
            // uses the index.
            case VK_END: choose(count - 1); return;
            default: break;
            }
        }
    }
    if (editable()) {
        bool changed = false;
        // Clipboard keys are sent to the control's own window, so they take the same path through
        // WndProc as a WM_CUT or WM_PASTE from elsewhere.
        if (const UINT command = EditCommandMessage(EditCommandOf(Key, shift, ctrl))) {
            SendMessageA(handle_, command, 0, 0);
            return;
        }
        if (edit_.Key(Key, shift, ctrl, false, changed)) {
            if (shift || ctrl) edit_.OfferSelection();
            if (changed) textEdited();
            else Invalidate();
            return;
        }
    }
    TCustomControl::KeyDown(Key, Shift);
}

void TComboBox::KeyPress(char32_t Key) {
    if (editable()) {
        if (edit_.Char(Key, maxLength_, false)) textEdited();
        return;
    }
    if (Key < 32 || items_->Count() == 0) return;
    const int from = list_ ? list_->Mark() : itemIndex_;
    // Starts after the current row and wraps round to it last: from row 2 of 5 the order is 3, 4,
    // 0, 1, 2. Pressing a letter again thus walks through the items that begin with it.
    for (int step = 1; step <= items_->Count(); ++step) {
        const int i = (std::max(from, -1) + step) % items_->Count();
        if (startsWithNoCase(items_->Strings(i), Key)) {
            // In an open list the letter moves the mark alone; in a closed box it chooses the item
            // and calls the handlers.
            if (list_) list_->SetMark(i);
            else choose(i);
            return;
        }
    }
}

void TComboBox::DoEnter() {
    if (editable()) SelectAll();
    TCustomControl::DoEnter();
}

void TComboBox::DoExit() {
    // Leaving the control drops the mark; the item chosen before stays.
    closeUp(false);
    TCustomControl::DoExit();
}

LRESULT TComboBox::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    // Posted by closeUp, which only hides the list; freeing it here also destroys its window.
    case kFreeList:
        if (!list_ || retired_.get() != list_.get()) retired_.reset();
        return 0;
    case WM_LBUTTONDOWN: {
        if (!FocusOnPress()) return 0;
        const TPoint p = PointFromLParam(LParam);
        // The rectangle is empty in the other styles, so this branch is for csSimple.
        if (SimpleListRect().Contains(p)) {
            // The simple list: its scroll bar, or a press that chooses the item under it.
            if (simpleTracker_.Press(handle_, p)) {
                Invalidate();
                return 0;
            }
            if (const int index = rowAt(SimpleRowsRect(), simpleTop_, p); index >= 0) choose(index);
            return 0;
        }
        if (list_) {
            closeUp(false);
            return 0;
        }
        // Without editing the whole box acts as the button; otherwise a press on the text places
        // the caret.
        if (!editable() || ButtonRect().Contains(p)) {
            buttonDown_ = true;
            SetDroppedDown(true);
            return 0;
        }
        // Turns the mouse position into one within the text: the left edge and indent come off,
        // and the part scrolled out on the left is added. Paint uses the same offsets the other
        // way round.
        edit_.Caret = edit_.PlaceAt(Font(), p.X - TextRect().Left - kIndent + scroll_);
        // With Shift the anchor stays, so the press extends the selection.
        if (!(WParam & MK_SHIFT)) edit_.Anchor = edit_.Caret;
        dragging_ = true;
        // The capture keeps the moves coming when the drag leaves the box.
        SetCapture(handle_);
        Invalidate();
        return 0;
    }
    case WM_MOUSEMOVE:
        if (simpleTracker_.Tracking()) {
            simpleTracker_.Move(PointFromLParam(LParam));
            Invalidate();
            return 0;
        }
        if (dragging_) {
            edit_.Caret = edit_.PlaceAt(Font(), PointFromLParam(LParam).X - TextRect().Left - kIndent + scroll_);
            Invalidate();
        }
        return 0;
    case WM_LBUTTONUP:
        if (simpleTracker_.Tracking()) {
            simpleTracker_.Release();
            Invalidate();
            return 0;
        }
        // Offered before the capture is released, because the WM_CAPTURECHANGED that follows
        // clears dragging_.
        if (dragging_) edit_.OfferSelection();
        if (dragging_ && GetCapture() == handle_) ReleaseCapture();
        dragging_ = false;
        if (buttonDown_) {
            buttonDown_ = false;
            Invalidate();
        }
        return 0;
    case WM_CAPTURECHANGED:
        dragging_ = false;
        // LParam names the window that takes the capture; a drag of the scroll thumb ends when
        // that is another one.
        if (simpleTracker_.Tracking() && static_cast<HWND>(LParam) != handle_) {
            simpleTracker_.Cancel();
            Invalidate();
        }
        return 0;
    case WM_MBUTTONDOWN:
        // The primary selection goes where the middle button is pressed, as X programs paste it.
        if (editable() && TextRect().Contains(PointFromLParam(LParam)) && FocusOnPress() &&
            edit_.PastePrimary(Font(), PointFromLParam(LParam).X - TextRect().Left - kIndent + scroll_, maxLength_))
            textEdited();
        return 0;
    case WM_TIMER:
        if (WParam == ScrollBarTracker::kTimerId) {
            simpleTracker_.Timer();
            return 0;
        }
        break;
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
        if (editable() && edit_.Clipboard(Msg, handle_, maxLength_, false)) textEdited();
        else Invalidate();
        return 0;
    case WM_SYSKEYDOWN:
        // Alt with an arrow key arrives as a system key. It opens the list, or closes it and takes
        // the marked item, unlike Escape.
        if (WParam == VK_DOWN || WParam == VK_UP) {
            if (list_) closeUp(true);
            else SetDroppedDown(true);
            return 0;
        }
        break;
    case WM_MOUSEWHEEL: {
        const int notches = GET_WHEEL_DELTA_WPARAM(WParam) / WHEEL_DELTA;
        if (list_) list_->SetTop(list_->Top() - 3 * notches);
        else if (style_ == csSimple) SetSimpleTop(simpleTop_ - 3 * notches);
        else if (notches != 0 && items_->Count() > 0) choose(itemIndex_ - notches);
        return 0;
    }
    default: break;
    }
    return TCustomControl::WndProc(Msg, WParam, LParam);
}

void TComboBox::Paint() {
    TCanvas* canvas = Canvas();
    const HDC dc = canvas->Handle();
    TRect inner{};
    const bool enabled = IsEnabled();
    if (style_ == csSimple) {
        // Behind the edit box and the list: the parent's colour.
        FillSolid(dc, ClientRect(), ColorToRGB(Parent() ? Parent()->Color() : clBtnFace));
        DrawSunkenFrame(dc, {0, 0, Width(), simpleEditHeight()}, inner);
        FillSolid(dc, inner, ColorToRGB(enabled ? Color() : clBtnFace));
        paintSimpleList(dc);
    } else {
        DrawSunkenFrame(dc, ClientRect(), inner);
        FillSolid(dc, inner, ColorToRGB(enabled ? Color() : clBtnFace));
        DrawArrowButton(dc, ButtonRect(), adDown, buttonDown_ && list_, enabled);
    }
    canvas->SetFont(Font());
    const HDC textDc = canvas->Handle();
    const int saved = SaveDC(textDc);
    const ScopeExit restore([&] { RestoreDC(textDc, saved); });
    const TRect text = TextRect();
    IntersectClipRect(textDc, text.Left, text.Top, text.Right, text.Bottom);
    SetBkMode(textDc, TRANSPARENT);
    TEXTMETRICA tm{};
    GetTextMetricsA(textDc, &tm);
    // Centred in the text area: 17 high with a font of 13 adds 2. Text too high for the box starts
    // at the top, so its upper part stays visible.
    const int y = text.Top + std::max(0, (text.Height() - tm.tmHeight) / 2);
    const bool focused = Focused();
    const COLORREF ink = ColorToRGB(enabled ? Font()->Color() : clGrayText);
    if (!editable()) {
        // The chosen item, shown selected while the box has the focus and the list is up.
        const TRect band = InflateRect(text, -1, -1);
        // While the list is open, the highlight belongs to the marked row there and not to the
        // box.
        const bool selected = focused && !list_;
        if (ownerDrawn()) {
            // odComboBoxEdit tells the handler that it paints the box itself and not a row of the
            // list.
            TOwnerDrawState state{odComboBoxEdit};
            if (selected) {
                state.Include(odSelected);
                state.Include(odFocused);
            }
            if (!enabled) state.Include(odDisabled);
            paintItem(textDc, itemIndex_, band, state);
            return;
        }
        if (selected) FillSolid(textDc, band, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(textDc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ink);
        TextOutA(textDc, text.Left + kIndent, y, edit_.Text.c_str(), static_cast<int>(edit_.Text.size()));
        if (selected) DrawFocusRect(textDc, &band);
        return;
    }
    // The text as an edit box shows it: the caret kept in view.
    const std::string_view value(edit_.Text);
    const int caretX = MeasureText(Font(), value.substr(0, static_cast<std::size_t>(edit_.Caret)));
    const int room = std::max(1, text.Width() - 2 * kIndent);
    // Scrolls just enough: with room 100 and the caret at 130, scroll_ becomes 31 and the caret
    // sits at 99, the last visible pixel. The next line does the same towards the left. The mouse
    // code uses scroll_ as it was left here.
    if (caretX - scroll_ >= room) scroll_ = caretX - room + 1;
    if (caretX < scroll_) scroll_ = caretX;
    const int x = text.Left + kIndent - scroll_;
    SetTextColor(textDc, ink);
    TextOutA(textDc, x, y, edit_.Text.c_str(), static_cast<int>(edit_.Text.size()));
    // The selection is painted over the plain text: its band is filled, then that part of the text
    // is written again in the highlight colours.
    if (focused && edit_.SelLength() > 0) {
        const int x1 = x + MeasureText(Font(), value.substr(0, static_cast<std::size_t>(edit_.SelStart())));
        const int x2 = x + MeasureText(Font(), value.substr(0, static_cast<std::size_t>(edit_.SelStart() + edit_.SelLength())));
        FillSolid(textDc, {x1, y, x2, y + tm.tmHeight}, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(textDc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        const std::string selected = SelText();
        TextOutA(textDc, x1, y, selected.c_str(), static_cast<int>(selected.size()));
    }
    // The caret is a one-pixel line drawn with the text, after the selection so that the band does
    // not cover it.
    if (focused && !list_) FillSolid(textDc, {x + caretX, y, x + caretX + 1, y + tm.tmHeight}, ColorToRGB(Font()->Color()));
}

// Items stands last, so Style, ItemIndex and Text are read while the list is still empty. The
// csLoading branches in their setters, and Loaded, depend on that order.
void RegisterComboBoxClass(TClassRegistry& R) {
    static const TEnumInfo style{"TComboBoxStyle",
                                 {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"}};
    // The designer writes the items last, after the events.
    R.Register<TComboBox, TCustomControl>()
        .Redeclare("Caption").NotStored()
        .Redeclare("Color").Default(clWindow)
        .Redeclare("TabStop").Default(true)
        .Enumeration("Style", style, &TComboBox::Style, &TComboBox::SetStyle).Default(csDropDown)
        .WrittenBefore("TabOrder")
        .Integer("DropDownCount", &TComboBox::DropDownCount, &TComboBox::SetDropDownCount).Default(8).Range(1, 10000)
        .WrittenBefore("TabOrder")
        .Integer("ItemHeight", [](TComboBox& C) { return C.ItemHeight(); }, &TComboBox::SetItemHeight)
        .Stored([](const TComboBox& C) { return C.ItemHeightStored(); })
        .Range(0, 1000)
        .WrittenBefore("TabOrder")
        .Integer("ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex).Default(-1).Range(-1, 1 << 30)
        .WrittenBefore("TabOrder")
        .Integer("MaxLength", &TComboBox::MaxLength, &TComboBox::SetMaxLength).Default(0).Range(0, 1 << 30)
        .WrittenBefore("TabOrder")
        .Boolean("Sorted", &TComboBox::Sorted, &TComboBox::SetSorted).Default(false)
        .WrittenBefore("TabOrder")
        .String("Text", &TComboBox::Text, &TComboBox::SetText)
        .Event("OnChange", &TComboBox::OnChange, &TComboBox::SetOnChange)
        .Event("OnCloseUp", &TComboBox::OnCloseUp, &TComboBox::SetOnCloseUp)
        .Event("OnDrawItem", &TComboBox::OnDrawItem, &TComboBox::SetOnDrawItem)
        .Event("OnDropDown", &TComboBox::OnDropDown, &TComboBox::SetOnDropDown)
        .Event("OnMeasureItem", &TComboBox::OnMeasureItem, &TComboBox::SetOnMeasureItem)
        .Event("OnSelect", &TComboBox::OnSelect, &TComboBox::SetOnSelect)
        .Object("Items", &TComboBox::Items, [](TComboBox& C, TStrings* V) { C.SetItems(V); });
}

} // namespace vb
