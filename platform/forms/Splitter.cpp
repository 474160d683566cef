/*
 * Turns a mouse drag on a thin bar into a new width or height for the aligned sibling beside it.
 * The press finds that neighbour and fixes the start size and the upper limit; each move works out
 * a size, offers it to OnCanResize and either applies it or moves a preview line; the release
 * removes the line and applies what is still outstanding. neighbour_, grab_, startSize_, maxSize_
 * and newSize_ belong to one drag and are set by MouseDown, so newSizeAt and lineFor are
 * meaningful only after it.
 */
#include "platform/forms/Splitter.h"

#include "platform/forms/Properties.h"
#include "platform/forms/private/ControlPaint.h"
#include "platform/forms/private/FrameworkClasses.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"
#include "platform/windows/Windows.h"

#include <algorithm>
#include <climits>

namespace vb {

TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 3, 100);
    SetAlign(alLeft);
    SetAnchors(kDefaultAnchors); // stored anchors are those of a control placed by hand
}

TSplitter::~TSplitter() {
    Destroying();
    // The line window's procedure holds this pointer, so the window must not outlive the splitter.
    hideLine();
}

void TSplitter::SetBeveled(bool Value) {
    beveled_ = Value;
    Invalidate();
}

// Probes one point next to the splitter's top left corner and returns the first visible sibling
// with the same Align that contains it. With alLeft and Left at 100 the point has X 99, inside a
// panel that spans 0 to 100.
TControl* TSplitter::Neighbour() const {
    TWinControl* parent = Parent();
    if (!parent || Align() == alNone || Align() == alClient || Align() == alCustom) return nullptr;
    // The point just outside the splitter on the side it faces.
    TPoint p{Left(), Top()};
    switch (Align()) {
    case alLeft: p.X = Left() - 1; break;
    case alRight: p.X = Left() + Width(); break;
    case alTop: p.Y = Top() - 1; break;
    // Only alBottom is left here, as the other alignments returned above.
    default: p.Y = Top() + Height(); break;
    }
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (c == this || !c->Visible() || c->Align() != Align()) continue;
        TRect r = c->BoundsRect();
        // A neighbour snapped to nothing is still found, on its edge.
        if (r.Width() == 0) {
            if (Align() == alLeft) --r.Left;
            else ++r.Right;
        }
        if (r.Height() == 0) {
            if (Align() == alTop) --r.Top;
            else ++r.Bottom;
        }
        if (r.Contains(p)) return c;
    }
    return nullptr;
}

void TSplitter::MouseDown(TMouseButton Button, std::uint8_t Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Parent()) return;
    neighbour_ = Neighbour();
    if (!neighbour_) return;
    dragging_ = true;
    // Kept in the parent's coordinates because with rsUpdate the splitter moves during the drag,
    // and X and Y are relative to it.
    grab_ = across() ? Left() + X : Top() + Y;
    startSize_ = newSize_ = sizeOf(neighbour_);
    // The room the other side gives up: what its client-aligned control (or the free space up to
    // the next control) has beyond its own MinSize.
    TWinControl* parent = Parent();
    const TRect area = parent->AlignRect();
    // Starts as the distance from the splitter's far edge to the end of the parent's align area.
    // With an area of 0 to 600 and a 3 pixel alLeft splitter at 150, that is 600 - 153 = 447.
    int room = across() ? (Align() == alLeft ? area.Right - (Left() + Width()) : Left() - area.Left)
                        : (Align() == alTop ? area.Bottom - (Top() + Height()) : Top() - area.Top);
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (c == this || c == neighbour_ || !c->Visible()) continue;
        const bool sameAxis = across() ? (c->Align() == alLeft || c->Align() == alRight) : (c->Align() == alTop || c->Align() == alBottom);
        if (!sameAxis) continue;
        // Controls aligned beyond the splitter on its far side keep their room.
        const bool beyond = Align() == alLeft ? c->Left() >= Left() + Width()
                          : Align() == alRight ? c->Left() + c->Width() <= Left()
                          : Align() == alTop ? c->Top() >= Top() + Height()
                                             : c->Top() + c->Height() <= Top();
        if (beyond) room -= sizeOf(c);
    }
    // Continuing with a 100 pixel alRight panel, room is 347, so a neighbour of 150 may grow to
    // 150 + 347 - 30 = 467. When the room is already short of MinSize, the limit is the start
    // size: the neighbour cannot grow but is not made to shrink.
    maxSize_ = std::max(startSize_, startSize_ + room - minSize_);
    if (resizeStyle_ == rsLine || resizeStyle_ == rsPattern) {
        line_ = lineFor(newSize_);
        showLine(line_);
    }
}

int TSplitter::newSizeAt(int X, int Y) {
    const int at = across() ? Left() + X : Top() + Y;
    // Worked out in 64 bits so that extreme coordinates cannot overflow before the limits are
    // applied.
    const long long delta = static_cast<long long>(at) - grab_;
    // A left or top neighbour grows as the coordinate rises, a right or bottom one as it falls.
    long long size = (Align() == alLeft || Align() == alTop) ? startSize_ + delta : startSize_ - delta;
    // With MinSize 30 and AutoSnap, 14 gives 0 while 15 to 29 give 30. Without AutoSnap everything
    // below 30 gives 30.
    if (size < minSize_) size = autoSnap_ && size < minSize_ / 2 ? 0 : minSize_;
    // The upper limit is applied after MinSize and wins over it, as maxSize_ can be lower when the
    // neighbour started out smaller.
    size = std::min<long long>(size, maxSize_);
    return static_cast<int>(std::max<long long>(0, size));
}

// Measures from the neighbour's outer edge, the one that stays put. An alRight neighbour ending at
// 600 with Size 100 puts a 3 pixel line at 497 to 500. neighbour_ must be set.
TRect TSplitter::lineFor(int Size) const {
    const TRect n = neighbour_->BoundsRect();
    switch (Align()) {
    case alLeft: return {n.Left + Size, Top(), n.Left + Size + Width(), Top() + Height()};
    case alRight: return {n.Right - Size - Width(), Top(), n.Right - Size, Top() + Height()};
    case alTop: return {Left(), n.Top + Size, Left() + Width(), n.Top + Size + Height()};
    default: return {Left(), n.Bottom - Size - Height(), Left() + Width(), n.Bottom - Size};
    }
}

void TSplitter::showLine(const TRect& R) {
    // A small window of its own above everything, so that the line shows over the windowed
    // controls the splitter sits between and leaves nothing behind when it goes.
    TWinControl* parent = Parent();
    if (!parent || !parent->HandleAllocated()) return;
    TPoint at = R.TopLeft();
    vb::ClientToScreen(parent->Handle(), &at);
    if (!lineWindow_) {
        lineWindow_ = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "VelbrantSplitterLine", "",
                                      WS_POPUP, at.X, at.Y, R.Width(), R.Height(), parent->Handle(), 0, 0,
                                      [this](HWND H, UINT M, WPARAM W, LPARAM L) -> LRESULT {
                                          // Reports the background as erased, since paintLine
                                          // covers the whole client area and erasing first would
                                          // only flicker.
                                          if (M == WM_ERASEBKGND) return 1;
                                          if (M != WM_PAINT) return DefWindowProcA(H, M, W, L);
                                          PAINTSTRUCT ps;
                                          const HDC dc = BeginPaint(H, &ps);
                                          if (dc) paintLine(dc, H);
                                          // Runs even without a DC: it ends the paint that
                                          // BeginPaint began.
                                          EndPaint(H, &ps);
                                          return 0;
                                      });
        if (!lineWindow_) return;
    } else {
        MoveWindow(lineWindow_, at.X, at.Y, R.Width(), R.Height(), TRUE);
    }
    // Shown without activation, so that the focus stays where it was during the drag.
    ShowWindow(lineWindow_, SW_SHOWNOACTIVATE);
    InvalidateRect(lineWindow_, nullptr, TRUE);
}

void TSplitter::paintLine(HDC DC, HWND Window) {
    TRect client{};
    GetClientRect(Window, &client);
    if (resizeStyle_ == rsPattern) {
        // The dither of black and white the platform shows where a splitter goes.
        TBrush dither;
        dither.SetBitmap(AllocPatternBitmap(clBlack, clWhite));
        FillRect(DC, &client, dither.Handle());
    } else {
        FillSolid(DC, client, GetSysColor(COLOR_WINDOWTEXT));
    }
}

void TSplitter::hideLine() {
    const HWND window = lineWindow_;
    // Forgotten before it is destroyed, so a nested or repeated call finds nothing to do. The
    // parent's window owns the line window and may have taken it along already, hence IsWindow.
    lineWindow_ = 0;
    if (window && IsWindow(window)) DestroyWindow(window);
}

void TSplitter::MouseMove(std::uint8_t Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!dragging_ || !neighbour_) return;
    int size = newSizeAt(X, Y);
    bool accept = true;
    if (onCanResize_) onCanResize_(this, size, accept);
    // Compared after the handler has run, as it may have changed size. A refusal keeps the last
    // accepted size, which is the one used on release.
    if (!accept || size == newSize_) return;
    // Limited again because the handler can write any number into size.
    newSize_ = std::clamp(size, 0, std::max(0, maxSize_));
    if (resizeStyle_ == rsUpdate) {
        apply(newSize_);
    } else if (resizeStyle_ != rsNone) {
        showLine(line_);
        line_ = lineFor(newSize_);
        showLine(line_);
    }
}

void TSplitter::MouseUp(TMouseButton Button, std::uint8_t Shift, int X, int Y) {
    if (Button == mbLeft && dragging_) {
        dragging_ = false;
        hideLine();
        // With rsUpdate the size is normally in place already, and a press without a move changes
        // nothing; neither resizes again or raises OnMoved here.
        if (neighbour_ && newSize_ != sizeOf(neighbour_)) apply(newSize_);
        neighbour_ = nullptr;
    }
    TGraphicControl::MouseUp(Button, Shift, X, Y);
}

// Sets only the neighbour's size, not the splitter's own bounds, and then raises OnMoved.
void TSplitter::apply(int Size) {
    if (!neighbour_) return;
    if (across()) neighbour_->SetWidth(Size);
    else neighbour_->SetHeight(Size);
    if (onMoved_) onMoved_(this);
}

void TSplitter::Paint() {
    TCanvas* canvas = Canvas();
    const HDC dc = canvas->Handle();
    const TRect r = ClientRect();
    FillSolid(dc, r, ColorToRGB(Color()));
    if (!beveled_) return;
    // A raised line along each long side.
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    // At the default width of 3, the first column is light, the middle one keeps Color and the
    // last is shadow.
    if (across()) {
        FillSolid(dc, {r.Left, r.Top, r.Left + 1, r.Bottom}, light);
        FillSolid(dc, {r.Right - 1, r.Top, r.Right, r.Bottom}, shadow);
    } else {
        FillSolid(dc, {r.Left, r.Top, r.Right, r.Top + 1}, light);
        FillSolid(dc, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, shadow);
    }
}

void RegisterSplitterClass(TClassRegistry& R) {
    // The names stand in the order of the TResizeStyle values, 0 to 3.
    static const TEnumInfo style{"TResizeStyle", {"rsNone", "rsLine", "rsUpdate", "rsPattern"}};
    // A splitter is aligned to the left and 3 pixels wide unless the file says otherwise.
    R.Register<TSplitter, TGraphicControl>()
        .Redeclare("Width").Default(3)
        .Redeclare("Align").Default(alLeft)
        .Boolean("AutoSnap", &TSplitter::AutoSnap, &TSplitter::SetAutoSnap).Default(true)
        .Boolean("Beveled", &TSplitter::Beveled, &TSplitter::SetBeveled).Default(false)
        .Integer("MinSize", &TSplitter::MinSize, &TSplitter::SetMinSize).Default(30).Range(0, 1 << 30)
        .Enumeration("ResizeStyle", style, &TSplitter::ResizeStyle, &TSplitter::SetResizeStyle).Default(rsPattern)
        .Event("OnCanResize", &TSplitter::OnCanResize, &TSplitter::SetOnCanResize)
        .Event("OnMoved", &TSplitter::OnMoved, &TSplitter::SetOnMoved);
}

} // namespace vb
