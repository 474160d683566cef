/*
 * Scrolls a container by moving its child controls, so a child's Left and Top already include the
 * scrolled offset, and position_ holds how far it went. Property changes, loading and painting
 * lead to UpdateScrollBars, which decides which bars show, pulls positions back within the content
 * and places the bar windows. Mouse input on a bar window goes through its ScrollBarTracker to
 * scrollTo, as does the wheel; scrollTo clamps the position and has ScrollBy shift the children.
 * The two TControlScrollBar objects hold the shared state: ClientRect reads their shown_,
 * contentExtent their position_. While the box is loading, positions are just stored, and Loaded
 * brings the bars up to date.
 */
#include "platform/forms/ScrollBox.h"

#include "platform/core/ScopeExit.h"
#include "platform/forms/Properties.h"
#include "platform/forms/private/ControlPaint.h"
#include "platform/forms/private/FrameworkClasses.h"
#include "platform/gdi/Canvas.h"
#include "platform/windows/Windows.h"

#include <algorithm>

namespace vb {

namespace {
// The thickness on each side that WS_EX_CLIENTEDGE adds to the window's frame; ClientRect and
// UpdateScrollBars subtract it twice from the outer size, so it has to agree with CreateParams.
int edgeOf(TBorderStyle Style) { return Style == bsSingleBorder ? 2 : 0; }
} // namespace

// ---- TControlScrollBar ---------------------------------------------------------------------------

void TControlScrollBar::SetRange(int Value) {
    range_ = std::max(0, Value);
    box_->UpdateScrollBars();
}

void TControlScrollBar::SetPosition(int Value) {
    if (box_->ComponentState().Contains(csLoading)) {
        // The children were stored where this position put them.
        position_ = std::max(0, Value);
        // There is no upper limit yet, because the content may still be incomplete; the
        // UpdateScrollBars call in Loaded pulls back a position that lies past the end.
        return;
    }
    box_->scrollTo(vertical_, Value);
}

void TControlScrollBar::SetVisible(bool Value) {
    visible_ = Value;
    box_->UpdateScrollBars();
}

// With AutoScroll the larger of Range and content plus Margin counts: children reaching to 300, a
// Margin of 10 and a Range of 200 give 310. Without AutoScroll the same bar gives 200, and Margin
// has no effect.
int TControlScrollBar::ScrollRange() const {
    if (!box_->AutoScroll()) return range_;
    return std::max(range_, box_->contentExtent(vertical_) + margin_);
}

void TControlScrollBar::Assign(TPersistent* Source) {
    auto* other = dynamic_cast<TControlScrollBar*>(Source);
    if (!other) {
        TPersistent::Assign(Source);
        return;
    }
    // The fields are copied directly, so the bars are not worked out again after each one. The
    // position follows range_ and margin_, because scrollTo clamps it against the extent they
    // give. shown_ is not copied: it is a result that UpdateScrollBars works out for this box.
    range_ = other->range_;
    increment_ = other->increment_;
    visible_ = other->visible_;
    margin_ = other->margin_;
    tracking_ = other->tracking_;
    smooth_ = other->smooth_;
    style_ = other->style_;
    SetPosition(other->position_);
    box_->UpdateScrollBars();
}

// ---- The bars' windows ---------------------------------------------------------------------------

// A scroll bar of the box: a child window of its own, kept above the box's children.
struct TScrollBox::Bar {
    // Needs the box's window to exist already, as it becomes the parent. The window starts hidden
    // and without size until Place is called. The callbacks capture this, so a Bar must stay at
    // its address, which the box's unique_ptr ensures.
    Bar(TScrollBox& Box, bool Vertical) : box_(Box), vertical_(Vertical) {
        tracker_.Layout = [this] { return Layout(); };
        tracker_.Range = [this] { return box_.range(vertical_); };
        // The scroll code is ignored: steps, pages and thumb drags alike just set a new position.
        tracker_.Scroll = [this](TScrollCode, int Position) { box_.scrollTo(vertical_, Position); };
        window_ = CreateWindowExA(0, "VelbrantScrollBoxBar", "", WS_CHILD, 0, 0, 0, 0, Box.Handle(), 0, 0,
                                  [this](HWND H, UINT M, WPARAM W, LPARAM L) {
                                      if (!window_) window_ = H; // messages come before CreateWindowExA returns
                                      return H == window_ ? proc(M, W, L) : DefWindowProcA(H, M, W, L);
                                  });
    }
    // Destroying the box's window destroys its child windows too, so the handle may already be
    // dead here; IsWindow checks for that.
    ~Bar() {
        const HWND window = window_;
        window_ = 0;
        if (window && IsWindow(window)) DestroyWindow(window);
    }
    // Worked out from the window's size and the box's range at each call, so that painting and the
    // tracker's hit tests go by the same current state.
    ScrollBarLayout Layout() const {
        TRect r{};
        GetClientRect(window_, &r);
        return LayOutScrollBar(r, vertical_, box_.range(vertical_));
    }
    // Moves, shows or hides the bar where that changes it; a shown bar repaints.
    void Place(const TRect& R, bool Shown) {
        if (!window_) return;
        if (R != placed_) MoveWindow(window_, R.Left, R.Top, R.Width(), R.Height(), TRUE);
        if (Shown != shown_) ShowWindow(window_, Shown ? SW_SHOWNOACTIVATE : SW_HIDE);
        // Raised when it appears or moves, not at each call, since Paint comes through here every
        // time the box is painted.
        if (Shown && (!shown_ || R != placed_)) BringWindowToTop(window_);
        placed_ = R;
        shown_ = Shown;
        // A bar that stays in place repaints too, because its range or position may have changed.
        if (Shown) InvalidateRect(window_, nullptr, TRUE);
    }
    HWND Window() const { return window_; }

private:
    LRESULT proc(UINT Msg, WPARAM WParam, LPARAM LParam) {
        switch (Msg) {
        // Reporting the background as erased keeps it from being wiped before WM_PAINT draws the
        // bar, which would flicker.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            const HDC dc = BeginPaint(window_, &ps);
            const ScopeExit end([&] { EndPaint(window_, &ps); });
            if (dc) PaintScrollBar(dc, Layout(), box_.range(vertical_), tracker_.Pressed(), box_.IsEnabled());
            return 0;
        }
        case WM_LBUTTONDOWN:
        // In a window class that receives double clicks, the second of two quick presses arrives
        // as this message; taking it as a press lets fast clicking on an arrow step each time.
        case WM_LBUTTONDBLCLK:
            if (box_.IsEnabled()) tracker_.Press(window_, PointFromLParam(LParam));
            InvalidateRect(window_, nullptr, TRUE);
            return 0;
        case WM_MOUSEMOVE: tracker_.Move(PointFromLParam(LParam)); return 0;
        case WM_LBUTTONUP:
            tracker_.Release();
            InvalidateRect(window_, nullptr, TRUE);
            return 0;
        case WM_TIMER:
            if (WParam == ScrollBarTracker::kTimerId) tracker_.Timer();
            return 0;
        case WM_CAPTURECHANGED:
            // LParam is the window that gains the capture, or 0 when nobody does, so a plain loss
            // of the capture cancels the press as well.
            if (static_cast<HWND>(LParam) != window_) tracker_.Cancel();
            return 0;
        default: return DefWindowProcA(window_, Msg, WParam, LParam);
        }
    }

    TScrollBox& box_;
    bool vertical_;
    HWND window_ = 0;
    // Matches the empty rectangle the window is created with, so the first Place compares against
    // its true position.
    TRect placed_{0, 0, 0, 0};
    bool shown_ = false;
    ScrollBarTracker tracker_;
};

// ---- TScrollBox ----------------------------------------------------------------------------------

TScrollBox::TScrollBox(TComponent* AOwner)
    : TCustomControl(AOwner), horz_(std::make_unique<TControlScrollBar>(this, false)),
      vert_(std::make_unique<TControlScrollBar>(this, true)) {
    SetBounds(0, 0, 185, 41);
}

TScrollBox::~TScrollBox() {
    Destroying();
    // The bars go while horz_ and vert_ still exist, since messages to the bar windows read them
    // through the box.
    horzBar_.reset();
    vertBar_.reset();
}

void TScrollBox::SetAutoScroll(bool Value) {
    autoScroll_ = Value;
    UpdateScrollBars();
}

void TScrollBox::SetBorderStyle(TBorderStyle Value) {
    if (borderStyle_ == Value) return;
    borderStyle_ = Value;
    if (HandleAllocated()) {
        // The edge is part of the window's frame: the window is made again.
        DestroyHandle();
        // Making the window again runs CreateWnd, which also makes new bar windows. Without a
        // parent window this waits.
        if (Parent() && Parent()->HandleAllocated()) Handle();
    }
}

void TScrollBox::CreateParams(DWORD& Style, DWORD& ExStyle) {
    TCustomControl::CreateParams(Style, ExStyle);
    if (borderStyle_ == bsSingleBorder) ExStyle |= WS_EX_CLIENTEDGE;
}

void TScrollBox::CreateWnd() {
    // The old bars are children of the former window, so they are dropped before the base makes a
    // new one. The new bars need that window's handle, and UpdateScrollBars then sizes and shows
    // them.
    horzBar_.reset();
    vertBar_.reset();
    TCustomControl::CreateWnd();
    horzBar_ = std::make_unique<Bar>(*this, false);
    vertBar_ = std::make_unique<Bar>(*this, true);
    UpdateScrollBars();
}

// Computed from the control's size, so it also works before there is a window, and it leaves out
// the bars, which lie inside the window's real client area. A bordered box of 185 by 41 gives 181
// by 37; a vertical bar 17 pixels wide leaves 164 by 37.
TRect TScrollBox::ClientRect() const {
    const int edge = edgeOf(borderStyle_);
    int w = Width() - 2 * edge, h = Height() - 2 * edge;
    if (vert_->shown_) w -= GetSystemMetrics(SM_CXVSCROLL);
    if (horz_->shown_) h -= GetSystemMetrics(SM_CYHSCROLL);
    return {0, 0, std::max(0, w), std::max(0, h)};
}

HWND TScrollBox::ScrollBarHandle(bool Vertical) const {
    const Bar* bar = Vertical ? vertBar_.get() : horzBar_.get();
    const bool shown = Vertical ? vert_->shown_ : horz_->shown_;
    return bar && shown ? bar->Window() : 0;
}

ScrollBarLayout TScrollBox::ScrollBarParts(bool Vertical) const {
    const Bar* bar = Vertical ? vertBar_.get() : horzBar_.get();
    return bar ? bar->Layout() : ScrollBarLayout{};
}

// Adding the position back undoes the scrolling, so the extent stays the same wherever the box is
// scrolled to: a child at Top -40 with Height 300 and position 40 gives 300. Hidden children do
// not count, and without counted children the result is 0.
int TScrollBox::contentExtent(bool Vertical) const {
    const int position = Vertical ? vert_->position_ : horz_->position_;
    int extent = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        const TControl* c = Controls(i);
        if (!c->Visible()) continue;
        // Children aligned to the box fill it as it is; they do not ask for more room.
        if (c->Align() != alNone && c->Align() != alCustom) continue;
        extent = std::max(extent, (Vertical ? c->Top() + c->Height() : c->Left() + c->Width()) + position);
    }
    return extent;
}

ScrollRange TScrollBox::range(bool Vertical) const {
    const TControlScrollBar& bar = Vertical ? *vert_ : *horz_;
    const TRect client = ClientRect();
    ScrollRange r;
    // Max is the last pixel, counted inclusively: an extent of 310 gives 309. With a Page of 200
    // the furthest position is 309 - 200 + 1 = 110, the same limit scrollTo gets from 310 - 200.
    // Page stays at least 1, because 0 stands for a bar without pages.
    r.Max = std::max(0, bar.ScrollRange() - 1);
    r.Page = std::max(1, Vertical ? client.Height() : client.Width());
    r.Position = bar.position_;
    r.Line = bar.increment_;
    return r;
}

void TScrollBox::UpdateScrollBars() {
    // updating_ turns away calls that come back here while the bars are being worked out.
    if (updating_ || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
    updating_ = true;
    const ScopeExit done([this] { updating_ = false; });
    const TRect before = ClientRect();
    const int edge = edgeOf(borderStyle_);
    const int w = Width() - 2 * edge, h = Height() - 2 * edge;
    const int bw = GetSystemMetrics(SM_CXVSCROLL), bh = GetSystemMetrics(SM_CYHSCROLL);
    // A bar that shows takes room from the other direction, which may then need its bar too.
    bool needV = vert_->visible_ && vert_->ScrollRange() > h;
    const bool needH = horz_->visible_ && horz_->ScrollRange() > w - (needV ? bw : 0);
    // Take a 200 by 100 area, bars 17 thick and content of 210 by 90. The height fits at first,
    // but the horizontal bar leaves 83, so the vertical bar is needed too. needH needs no second
    // look, as it is already true when this line changes needV.
    if (needH && !needV) needV = vert_->visible_ && vert_->ScrollRange() > h - bh;
    // Both flags are set before the loop, because ClientRect and scrollTo read them to find the
    // new view size.
    vert_->shown_ = needV;
    horz_->shown_ = needH;
    // Positions stay within what there is to scroll; a bar that goes scrolls back.
    for (bool vertical : {false, true}) {
        TControlScrollBar& bar = vertical ? *vert_ : *horz_;
        const TRect client = ClientRect();
        const int view = vertical ? client.Height() : client.Width();
        const int last = bar.shown_ ? std::max(0, bar.ScrollRange() - view) : 0;
        // When the view grows at the end of the content, the children move back into it: with an
        // extent of 310 and position 110, a view growing from 200 to 250 gives a last position of
        // 60, and the children move by 50.
        if (bar.position_ > last) scrollTo(vertical, last);
    }
    // The bars are missing until CreateWnd has made both; the flags and positions above are kept
    // up to date even so.
    if (horzBar_ && vertBar_) {
        // With both bars showing, each stops short of the other, and the corner between them is
        // left for Paint to fill.
        vertBar_->Place({w - bw, 0, w, h - (needH ? bh : 0)}, needV);
        horzBar_->Place({0, h - bh, w - (needV ? bw : 0), h}, needH);
    }
    // Aligned children have to fit the new area. The comparison also matters because Paint calls
    // this method: an unconditional Invalidate would ask for another paint each time.
    if (ClientRect() != before) {
        Realign();
        Invalidate();
    }
}

void TScrollBox::scrollTo(bool Vertical, int Position) {
    TControlScrollBar& bar = Vertical ? *vert_ : *horz_;
    const TRect client = ClientRect();
    const int view = Vertical ? client.Height() : client.Width();
    const int last = std::max(0, bar.ScrollRange() - view);
    // A hidden bar holds its position at 0. For an extent of 310 and a view of 200, a request for
    // 500 becomes 110.
    const int next = std::clamp(Position, 0, bar.shown_ || updating_ ? last : 0);
    if (next == bar.position_) return;
    // Old minus new, as the children move against the position: going from 40 to 110 gives -70,
    // which shifts them up or left.
    const int delta = bar.position_ - next;
    bar.position_ = next;
    ScrollBy(Vertical ? 0 : delta, Vertical ? delta : 0);
    if (Bar* b = Vertical ? vertBar_.get() : horzBar_.get(); b && b->Window()) InvalidateRect(b->Window(), nullptr, TRUE);
}

// Moves the children without touching position_, which scrollTo sets beforehand. Aligned children
// stay put, matching contentExtent, which leaves them out as well.
void TScrollBox::ScrollBy(int DeltaX, int DeltaY) {
    if (DeltaX == 0 && DeltaY == 0) return;
    // Alignment is held off so that the box is not realigned after each child's SetBounds; the
    // ScopeExit turns it on again on every way out.
    DisableAlign();
    const ScopeExit enable([this] { EnableAlign(); });
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (c->Align() != alNone && c->Align() != alCustom) continue;
        c->SetBounds(c->Left() + DeltaX, c->Top() + DeltaY, c->Width(), c->Height());
    }
    Invalidate();
}

// Works on direct children, whose bounds are relative to the scrolled view. Past the bottom, the
// smaller distance wins: with a view of 200, a child from 150 to 230 scrolls by 30, while one from
// 150 to 400 scrolls by 150, so that a child too tall for the view shows its top. The horizontal
// direction works the same way.
void TScrollBox::ScrollInView(TControl* Control) {
    if (!Control || Control->Parent() != this) return;
    const TRect client = ClientRect();
    const TRect r = Control->BoundsRect();
    if (r.Top < 0) scrollTo(true, vert_->position_ + r.Top);
    else if (r.Bottom > client.Bottom) scrollTo(true, vert_->position_ + std::min(r.Top, r.Bottom - client.Bottom));
    if (r.Left < 0) scrollTo(false, horz_->position_ + r.Left);
    else if (r.Right > client.Right) scrollTo(false, horz_->position_ + std::min(r.Left, r.Right - client.Right));
}

void TScrollBox::Loaded() {
    // The base goes first, because UpdateScrollBars does nothing while csLoading is set.
    TCustomControl::Loaded();
    UpdateScrollBars();
}

LRESULT TScrollBox::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_MOUSEWHEEL && vert_->shown_) {
        const int notches = GET_WHEEL_DELTA_WPARAM(WParam) / WHEEL_DELTA;
        // Turning the wheel forward gives positive notches and scrolls towards the top: one notch
        // with an increment of 8 takes 24 from the position. While the vertical bar is hidden, the
        // message goes to the base class instead.
        scrollTo(true, vert_->position_ - notches * 3 * vert_->increment_);
        return 0;
    }
    return TCustomControl::WndProc(Msg, WParam, LParam);
}

void TScrollBox::Paint() {
    // The bars follow the children as they are when the box is painted.
    UpdateScrollBars();
    const HDC dc = Canvas()->Handle();
    TRect all{};
    GetClientRect(handle_, &all);
    FillSolid(dc, all, ColorToRGB(Color()));
    // The corner between the two bars belongs to neither bar window, so the box paints it in the
    // button colour.
    if (vert_->shown_ && horz_->shown_) {
        const TRect client = ClientRect();
        FillSolid(dc, {client.Right, client.Bottom, all.Right, all.Bottom}, GetSysColor(COLOR_BTNFACE));
    }
}

void RegisterScrollBoxClasses(TClassRegistry& R) {
    // The names are listed in the order of the enum values, so bsNone stands for bsNoBorder and
    // bsSingle for bsSingleBorder.
    static const TEnumInfo style{"TScrollBarStyle", {"ssRegular", "ssFlat", "ssHotTrack"}};
    static const TEnumInfo border{"TBorderStyle", {"bsNone", "bsSingle"}};
    // The defaults equal the initial values of the fields in TControlScrollBar, and the two have
    // to stay in step.
    R.Register<TControlScrollBar, TPersistent>()
        .Integer("Increment", &TControlScrollBar::Increment, &TControlScrollBar::SetIncrement).Default(8).Range(1, 1 << 30)
        .Integer("Margin", &TControlScrollBar::Margin, &TControlScrollBar::SetMargin).Default(0).Range(0, 1 << 30)
        .Integer("Position", &TControlScrollBar::Position, &TControlScrollBar::SetPosition).Default(0).Range(0, 1 << 30)
        .Integer("Range", &TControlScrollBar::Range, &TControlScrollBar::SetRange).Default(0).Range(0, 1 << 30)
        .Boolean("Smooth", &TControlScrollBar::Smooth, &TControlScrollBar::SetSmooth).Default(false)
        .Enumeration("Style", style, &TControlScrollBar::Style, &TControlScrollBar::SetStyle).Default(ssRegular)
        .Boolean("Tracking", &TControlScrollBar::Tracking, &TControlScrollBar::SetTracking).Default(false)
        .Boolean("Visible", &TControlScrollBar::Visible, &TControlScrollBar::SetVisible).Default(true);
    // The bars come right after the bounds, as the designer writes them.
    R.Register<TScrollBox, TCustomControl>()
        .Redeclare("Color").Default(clBtnFace)
        .Object("HorzScrollBar", &TScrollBox::HorzScrollBar, &TScrollBox::SetHorzScrollBar)
        .WrittenBefore("Margins")
        .Object("VertScrollBar", &TScrollBox::VertScrollBar, &TScrollBox::SetVertScrollBar)
        .WrittenBefore("Margins")
        .Boolean("AutoScroll", &TScrollBox::AutoScroll, &TScrollBox::SetAutoScroll).Default(true)
        .WrittenBefore("TabOrder")
        .Enumeration("BorderStyle", border, &TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle).Default(bsSingleBorder)
        .WrittenBefore("TabOrder");
}

} // namespace vb
