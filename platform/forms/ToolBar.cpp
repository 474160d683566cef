/*
 * Lays out buttons in rows on a bar and runs their clicks, check groups and menus. A button enters
 * the bar's list when the bar becomes its parent and leaves it on a change of parent or on
 * destruction; changes that affect the layout end in ArrangeButtons(), which places the visible
 * buttons. The bar remembers its hot button and the button whose menu is open, and mouse and
 * keyboard handling share both. While a menu is tracked the bar observes the menu system, and
 * closing or stepping to a neighbour's menu comes back as a posted message handled in WndProc().
 */
#include "platform/forms/ToolBar.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/forms/Properties.h"
#include "platform/forms/private/ControlPaint.h"
#include "platform/forms/private/FrameworkClasses.h"
#include "platform/gdi/Canvas.h"
#include "platform/menus/ImageList.h"
#include "platform/menus/Menus.h"
#include "platform/windows/Windows.h"

#include <algorithm>

namespace vb {

namespace {
constexpr int kArrowWidth = 13;     // the arrow part of a drop-down button
constexpr int kSeparatorWidth = 8;  // a separator's width until set
constexpr int kCaptionPadding = 8;  // around a caption across
constexpr UINT kMenuClosedMessage = WM_APP + 0x5442; // posted to the bar when its button's menu closed
constexpr UINT kMenuAcrossMessage = WM_APP + 0x5443; // posted to the bar: open the next button's menu (WParam: the step)

// Measures one line of text on the screen's device context, so it works before the bar has a
// window. Empty text is measured as a space: it reports width 0 but keeps the height of a line.
// Without a device context the result is 0 by 1.
TSize textSize(TFont* AFont, const std::string& Text) {
    TRect measure{0, 0, 0, 0};
    if (const HDC dc = GetDC(0)) {
        const HGDIOBJ old = SelectObject(dc, AFont->Handle());
        const std::string shown = Text.empty() ? std::string(" ") : Text;
        DrawTextA(dc, shown.c_str(), static_cast<int>(shown.size()), &measure, DT_SINGLELINE | DT_CALCRECT);
        // The old font goes back before the context is released, so the button's font is not left
        // selected in it.
        SelectObject(dc, old);
        ReleaseDC(0, dc);
    }
    return {Text.empty() ? 0 : measure.Width(), std::max(1, measure.Height())};
}

// Gaps keep their own width in the layout and are passed over by clicks, menus, accelerators and
// the hot state.
bool isGap(const TToolButton* B) { return B->Style() == tbsSeparator || B->Style() == tbsDivider; }
} // namespace

// ---- TToolButton -----------------------------------------------------------------------------

TToolButton::TToolButton(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 23, 22); }

TToolButton::~TToolButton() {
    Destroying();
    if (menuItem_) RemoveFreeNotification(menuItem_);
    if (dropdownMenu_) RemoveFreeNotification(dropdownMenu_);
    // The bar holds plain pointers, so it must forget this button in its list and as its hot or
    // menu button before the memory goes.
    if (TToolBar* bar = ToolBar()) bar->removeButton(this);
}

TToolBar* TToolButton::ToolBar() const { return As<TToolBar>(Parent()); }

void TToolButton::SetParent(TWinControl* AParent) {
    if (AParent == Parent()) return;
    // ToolBar() reads Parent(), so the old bar has to be told before the base call changes the
    // parent, and the new one after it.
    if (TToolBar* old = ToolBar()) old->removeButton(this);
    TGraphicControl::SetParent(AParent);
    if (TToolBar* bar = ToolBar()) bar->insertButton(this);
}

void TToolButton::changed() {
    if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
    Invalidate();
}

void TToolButton::SetStyle(TToolButtonStyle Value) {
    if (style_ == Value) return;
    const bool wasGap = isGap(this);
    style_ = Value;
    // A button that turns into a gap shrinks to 8 pixels, as gaps keep their width in the layout.
    // Going from separator to divider keeps the width already set, and during loading the stored
    // width is left alone.
    if (isGap(this) && !wasGap && !ComponentState().Contains(csLoading)) SetWidth(kSeparatorWidth);
    changed();
}

void TToolButton::SetWrap(bool Value) {
    if (wrap_ == Value) return;
    wrap_ = Value;
    changed();
}

void TToolButton::SetImageIndex(int Value) {
    if (imageIndex_ == Value) return;
    imageIndex_ = Value;
    Invalidate();
}

void TToolButton::CaptionChanged() { changed(); }

void TToolButton::SetDown(bool Value) {
    if (down_ == Value) return;
    down_ = Value;
    // Only going down affects the group; letting a button up leaves the others as they are. The
    // two walks start next to this button and stop at the first one that is not a grouped check
    // button, so a separator between two runs makes them separate groups. The neighbours' down_ is
    // written directly, since SetDown() is only needed for the button that takes over.
    if (Value && grouped_ && ToolBar()) {
        // The neighbours on both sides that are grouped check buttons form the group.
        const auto& list = ToolBar()->buttons_;
        const auto at = std::find(list.begin(), list.end(), this);
        for (auto it = at; it != list.begin();) {
            --it;
            if (!(*it)->grouped_ || (*it)->style_ != tbsCheck) break;
            if ((*it)->down_) {
                (*it)->down_ = false;
                (*it)->Invalidate();
            }
        }
        for (auto it = at + 1; it != list.end(); ++it) {
            if (!(*it)->grouped_ || (*it)->style_ != tbsCheck) break;
            if ((*it)->down_) {
                (*it)->down_ = false;
                (*it)->Invalidate();
            }
        }
    }
    Invalidate();
}

void TToolButton::SetMenuItem(TMenuItem* Value) {
    if (menuItem_ == Value) return;
    if (menuItem_) RemoveFreeNotification(menuItem_);
    menuItem_ = nullptr;
    // Asks to be told when the item is destroyed; Notification() then clears the pointer.
    if (Value) FreeNotification(Value);
    menuItem_ = Value;
    // The item's caption, hint, image and enabled state are copied once, at this assignment.
    // During loading they are not copied, so the button keeps the values stored for it. Setting
    // null leaves the copied values in place.
    if (Value && !ComponentState().Contains(csLoading)) {
        SetCaption(Value->Caption());
        SetHint(Value->Hint());
        SetImageIndex(Value->ImageIndex());
        SetEnabled(Value->Enabled());
    }
}

void TToolButton::SetDropdownMenu(TPopupMenu* Value) {
    if (dropdownMenu_ == Value) return;
    if (dropdownMenu_) RemoveFreeNotification(dropdownMenu_);
    dropdownMenu_ = nullptr;
    if (Value) FreeNotification(Value);
    dropdownMenu_ = Value;
}

void TToolButton::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == menuItem_) menuItem_ = nullptr;
    if (AComponent == dropdownMenu_) dropdownMenu_ = nullptr;
}

bool TToolButton::HasMenu() const {
    // A drop-down menu counts even if it has no items, while a menu item counts only with
    // sub-items; without them it is a command that Click() runs.
    return dropdownMenu_ || (menuItem_ && menuItem_->Count() > 0);
}

bool TToolButton::OpenMenu(bool Keyboard) {
    TToolBar* bar = ToolBar();
    // False tells the caller that nothing was opened. The bar's window must exist already, because
    // the menu's messages are posted to it.
    if (!bar || !bar->HandleAllocated() || !HasMenu()) return false;
    const TPoint topLeft = ClientToScreen(Point(0, 0));
    const TRect anchor = Bounds(topLeft.X, topLeft.Y, Width(), Height());
    // Set before the menu opens: Paint() draws the button sunken while the bar names it here, and
    // MouseUp() then leaves pressed_ for menuClosed() to reset.
    bar->menuButton_ = this;
    pressed_ = true;
    Invalidate();
    // The flag keeps the bar registered just once, however many menus are opened before
    // menuClosed() removes it.
    if (!bar->observing_) {
        MenuSystem::Get().AddObserver(bar);
        bar->observing_ = true;
    }
    // The button's own drop-down menu takes precedence over the sub-items of its menu item.
    if (dropdownMenu_) {
        dropdownMenu_->SetPopupComponent(this);
        dropdownMenu_->PopupBelow(anchor, Keyboard);
    } else {
        menuItem_->InitiateActions();
        MenuSystem::Get().OpenDropDown(menuItem_->GetParentMenu(), menuItem_, anchor, Keyboard);
    }
    // If no tracking is under way after the open call, the button is reset at once instead of
    // waiting for a closing message. The result is still true, since the request was handled.
    if (!MenuSystem::Get().IsTracking()) {
        bar->menuClosed();
        return true;
    }
    // Left and Right go on to the neighbours' menus, as in a menu bar.
    const HWND barWindow = bar->handle_;
    // The callback captures the window handle, not the bar, so it never follows a pointer to a
    // destroyed bar. Posting lets the step run from the message loop instead of inside the menu's
    // own call. The step travels as 1 or 0, because WPARAM is unsigned, and WndProc() turns 0 back
    // into -1.
    MenuSystem::Get().SetAcross([barWindow](int Step) {
        PostMessageA(barWindow, kMenuAcrossMessage, static_cast<WPARAM>(Step > 0 ? 1 : 0), 0);
    });
    return true;
}

void TToolButton::MouseDown(TMouseButton Button, std::uint8_t Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    TToolBar* bar = ToolBar();
    if (Button != mbLeft || !bar || isGap(this) || !IsEnabled()) return;
    // A menu opens on the press; the menus then take the mouse.
    const bool onArrow = ArrowRect().Contains(Point(X, Y));
    // A drop-down button opens its menu only from the arrow part: at 36 pixels wide, a press at x
    // = 30 opens it and one at x = 10 is an ordinary press. Other styles open from anywhere on the
    // button. Returning here keeps the ordinary pressed state from being set over the menu's.
    if ((style_ == tbsDropDown && onArrow && dropdownMenu_) || (style_ != tbsDropDown && HasMenu())) {
        OpenMenu(false);
        return;
    }
    pressed_ = hot_ = true;
    Invalidate();
}

void TToolButton::MouseMove(std::uint8_t Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    TToolBar* bar = ToolBar();
    if (!bar || isGap(this)) return;
    // During a press hot_ only tells whether the pointer is still over the button, so dragging off
    // raises it and dragging back sinks it again. The bar's own hot button is not changed
    // meanwhile.
    if (pressed_) {
        const bool inside = ClientRect().Contains(Point(X, Y));
        if (inside != hot_) {
            hot_ = inside;
            Invalidate();
        }
        return;
    }
    if (!IsEnabled()) return;
    bar->setHot(this);
    // A graphic control has no window, so the leave message is requested for the bar's. Windows
    // drops the request once the message is sent, hence a new one on each move.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, bar->Handle(), 0};
    TrackMouseEvent(&track);
}

void TToolButton::MouseUp(TMouseButton Button, std::uint8_t Shift, int X, int Y) {
    // While this button's menu is open the release must not raise it; menuClosed() does that.
    if (Button == mbLeft && pressed_ && !(ToolBar() && ToolBar()->menuButton_ == this)) {
        pressed_ = false;
        hot_ = ClientRect().Contains(Point(X, Y));
        Invalidate();
    }
    TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TToolButton::Click() {
    if (isGap(this)) return;
    // The state changes before any click handler runs, so a handler reads the new Down. A grouped
    // button that is down stays down when clicked, unless AllowAllUp is set.
    if (style_ == tbsCheck) {
        if (!down_)
            SetDown(true);
        else if (!grouped_ || allowAllUp_)
            SetDown(false);
    }
    // A menu item without sub-items takes the click in place of the button's own handling, which
    // is skipped.
    if (menuItem_ && menuItem_->Count() == 0) {
        menuItem_->Click();
        return;
    }
    TGraphicControl::Click();
}

TRect TToolButton::ArrowRect() const {
    // Other styles get an empty rectangle. A drop-down button 36 wide has its arrow from 23 to 36,
    // and one narrower than 13 is arrow throughout.
    if (style_ != tbsDropDown) return {0, 0, 0, 0};
    return {std::max(0, Width() - kArrowWidth), 0, Width(), Height()};
}

bool TToolButton::DialogChar(char32_t Key) {
    TToolBar* bar = ToolBar();
    // Accelerators work only while captions are shown. False passes the key on to the bar's next
    // button.
    if (!bar || !bar->ShowCaptions() || isGap(this) || Accelerator() != Key || !Showing() || !IsEnabled()) return false;
    // A button that is its menu (a menu item with sub-items, or a plain button with a menu) opens
    // it; the others click.
    if ((menuItem_ && menuItem_->Count() > 0) || (dropdownMenu_ && style_ != tbsDropDown)) return OpenMenu(true);
    Click();
    return true;
}

void TToolButton::Paint() {
    TCanvas* canvas = Canvas();
    canvas->SetFont(Font());
    const HDC dc = canvas->Handle();
    const TRect r = ClientRect();
    TToolBar* bar = ToolBar();
    const bool flat = bar && bar->Flat();
    const bool enabled = IsEnabled();
    if (style_ == tbsSeparator) return;
    if (style_ == tbsDivider) {
        const int x = r.Width() / 2 - 1;
        FillSolid(dc, {x, r.Top + 2, x + 1, r.Bottom - 2}, ColorToRGB(clBtnShadow));
        FillSolid(dc, {x + 1, r.Top + 2, x + 2, r.Bottom - 2}, ColorToRGB(clBtnHighlight));
        return;
    }
    // Three things sink the button: a press with the pointer over it, its open menu, or being
    // down.
    const bool sunken = (pressed_ && hot_) || (bar && bar->menuButton_ == this) || down_;
    const TRect arrow = ArrowRect();
    const TRect face = style_ == tbsDropDown ? TRect{r.Left, r.Top, arrow.Left, r.Bottom} : r;
    // Alternate pixels are set, shifted by one on each row: with the face at left 0, row 1 starts
    // at x = 2 and row 2 at x = 1. A press held over the button drops the pattern, which shows
    // that it is being pushed.
    if (down_ && !(pressed_ && hot_)) {
        // A checked button shows a dithered face.
        for (int y = face.Top + 1; y < face.Bottom - 1; ++y)
            for (int x = face.Left + 1 + ((y + face.Left) & 1); x < face.Right - 1; x += 2)
                SetPixel(dc, x, y, ColorToRGB(clBtnHighlight));
    }
    // Area is taken by value because DrawEdge() gets a pointer to it; face and arrow stay
    // unchanged for the drawing below.
    auto edge = [&](TRect Area, bool In) {
        if (flat)
            DrawEdge(dc, &Area, In ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        else
            DrawEdge(dc, &Area, In ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    };
    // A flat button has no edge until it is sunken or hot, and a disabled one gets none for being
    // hot.
    const bool showEdge = !flat || sunken || (hot_ && enabled);
    if (showEdge) {
        // With a drop-down button's menu open, the arrow part alone looks sunken and the face
        // keeps a raised edge.
        edge(face, sunken && !(bar && bar->menuButton_ == this && style_ == tbsDropDown));
        if (style_ == tbsDropDown) edge(arrow, bar && bar->menuButton_ == this);
    }
    // The image and the caption move one pixel right and down with a sunken button.
    const int shift = sunken ? 1 : 0;
    // The image, centred across; with a caption above it.
    TCustomImageList* images = bar ? bar->Images() : nullptr;
    const bool captions = bar && bar->ShowCaptions();
    const TSize text = captions ? textSize(Font(), Caption()) : TSize{0, 0};
    int imageHeight = 0;
    if (images && imageIndex_ >= 0 && imageIndex_ < images->Count()) {
        imageHeight = images->Height();
        const int contentHeight = imageHeight + (captions ? text.cy + 1 : 0);
        const int x = face.Left + (face.Width() - images->Width()) / 2 + shift;
        const int y = face.Top + (face.Height() - contentHeight) / 2 + shift;
        images->Draw(canvas, x, y, imageIndex_, enabled);
    }
    if (captions) {
        // Image and caption are centred as one block with a pixel between them. On a face 38 high,
        // a 16 pixel image and a 13 pixel caption make 30, so the image starts at 4 and the
        // caption at 4 + 16 + 1 = 21. The image's sum above must stay the same as this one.
        // Without an image the caption is centred alone.
        const int contentHeight = imageHeight + (imageHeight ? 1 : 0) + text.cy;
        const int top = face.Top + (face.Height() - contentHeight) / 2 + (imageHeight ? imageHeight + 1 : 0) + shift;
        DrawControlText(canvas->Handle(), Caption(), {face.Left + shift, top, face.Right + shift, top + text.cy},
                        DT_SINGLELINE | DT_CENTER, enabled, ColorToRGB(Font()->Color()));
    }
    if (style_ == tbsDropDown) {
        // A triangle 5 pixels wide and 3 high in the arrow part.
        const COLORREF ink = ColorToRGB(enabled ? clBtnText : clGrayText);
        // The rows are 5, 3 and 1 pixels, pointing down. In an arrow part from 23 to 36 on a
        // button 22 high, the triangle starts at x = 27, y = 9.
        const int cx = arrow.Left + (arrow.Width() - 5) / 2, cy = arrow.Top + (arrow.Height() - 3) / 2;
        for (int row = 0; row < 3; ++row)
            for (int x = row; x < 5 - row; ++x) SetPixel(dc, cx + x, cy + row, ink);
    }
}

// ---- TToolBar --------------------------------------------------------------------------------

TToolBar::TToolBar(TComponent* AOwner) : TCustomControl(AOwner) {
    SetTabStop(false);
    SetBounds(0, 0, 150, 29);
    SetAlign(alTop);
}

TToolBar::~TToolBar() {
    Destroying();
    // Instance() is tested for null, unlike Get() elsewhere, so no menu system is needed at this
    // point.
    if (observing_)
        if (MenuSystem* menus = MenuSystem::Instance()) menus->RemoveObserver(this);
    observing_ = false;
    if (images_) RemoveFreeNotification(images_);
    // The list does not own the buttons; clearing it destroys none of them.
    buttons_.clear();
}

TToolButton* TToolBar::Buttons(int Index) const {
    if (Index < 0 || Index >= ButtonCount()) throw EListError(Format("List index out of bounds (%d)", {Index}));
    return buttons_[static_cast<std::size_t>(Index)];
}

void TToolBar::insertButton(TToolButton* Button) {
    // A button placed by hand goes where its Left puts it among the others.
    auto at = buttons_.end();
    // The button goes before the first one with a greater Left, so equal places put it after:
    // among buttons at 0, 23 and 46, a new one at 23 becomes the third. While the bar or the
    // button is loading it is simply appended, and Loaded() sorts the list later.
    if (!ComponentState().Contains(csLoading) && !Button->ComponentState().Contains(csLoading))
        at = std::find_if(buttons_.begin(), buttons_.end(), [&](const TToolButton* B) { return B->Left() > Button->Left(); });
    buttons_.insert(at, Button);
    ArrangeButtons();
}

void TToolBar::removeButton(TToolButton* Button) {
    std::erase(buttons_, Button);
    // Both pointers are cleared here, so later key, mouse and menu handling cannot reach a button
    // that has left the bar.
    if (hot_ == Button) hot_ = nullptr;
    if (menuButton_ == Button) menuButton_ = nullptr;
    if (!ComponentState().Contains(csDestroying)) ArrangeButtons();
}

void TToolBar::SetButtonWidth(int Value) {
    // Negative sizes become 0 before the comparison, so setting -5 on a width of 0 changes
    // nothing.
    Value = std::max(0, Value);
    if (buttonWidth_ == Value) return;
    buttonWidth_ = Value;
    ArrangeButtons();
}

void TToolBar::SetButtonHeight(int Value) {
    Value = std::max(0, Value);
    if (buttonHeight_ == Value) return;
    buttonHeight_ = Value;
    ArrangeButtons();
}

void TToolBar::SetShowCaptions(bool Value) {
    if (showCaptions_ == Value) return;
    showCaptions_ = Value;
    ArrangeButtons();
}

void TToolBar::SetFlat(bool Value) {
    if (flat_ == Value) return;
    flat_ = Value;
    // The edges are drawn inside the button's bounds, so a repaint is enough and no new layout is
    // needed.
    Invalidate();
}

void TToolBar::SetWrapable(bool Value) {
    if (wrapable_ == Value) return;
    wrapable_ = Value;
    ArrangeButtons();
}

void TToolBar::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    const int oldWidth = Width();
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // The bar's width matters to the layout only when rows may wrap; a change of height or
    // position moves no button.
    if (Width() != oldWidth && wrapable_) ArrangeButtons();
}

void TToolBar::SetImages(TCustomImageList* Value) {
    if (images_ == Value) return;
    if (images_) RemoveFreeNotification(images_);
    images_ = nullptr;
    if (Value) FreeNotification(Value);
    images_ = Value;
    ArrangeButtons();
}

void TToolBar::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == images_) {
        images_ = nullptr;
        // With captions shown the row height includes the image height, so losing the list can
        // lower the rows.
        ArrangeButtons();
    }
}

void TToolBar::FontChanged() {
    TCustomControl::FontChanged();
    ArrangeButtons();
}

void TToolBar::Loaded() {
    TCustomControl::Loaded();
    // The stored places give the order.
    std::stable_sort(buttons_.begin(), buttons_.end(), [](const TToolButton* A, const TToolButton* B) {
        return A->Left() < B->Left();
    });
    // Calls made during loading returned without arranging, so this one does the first layout.
    ArrangeButtons();
}

void TToolBar::ArrangeButtons() {
    // arranging_ stops a call that comes back while the buttons are being placed from starting a
    // second pass inside the first.
    if (arranging_ || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
    arranging_ = true;
    int width = buttonWidth_, height = buttonHeight_;
    if (showCaptions_) {
        int widest = 0, tallest = 0;
        for (TToolButton* b : buttons_)
            if (!isGap(b)) {
                const TSize s = textSize(b->Font(), b->Caption());
                widest = std::max(widest, s.cx);
                tallest = std::max(tallest, s.cy);
            }
        // With captions, all buttons that are not gaps share one size, taken from the widest and
        // tallest text. The set sizes act as minimums: a widest caption of 40 gives 48 in place of
        // 23, and a 16 pixel image over 13 pixel text gives a height of 16 + 1 + 13 + 6 = 36.
        width = std::max(width, widest + kCaptionPadding);
        height = std::max(height, (images_ ? images_->Height() + 1 : 0) + tallest + 6);
    }
    // Row by row: a button's Wrap ends its row; a button past the bar's width starts the next.
    const int room = ClientRect().Width();
    int x = 0, y = 0, rows = 1;
    bool rowEnded = false;
    for (TToolButton* b : buttons_) {
        if (!b->Visible()) continue;
        const int w = isGap(b) ? b->Width() : b->Style() == tbsDropDown ? width + kArrowWidth : width;
        // Testing x > 0 keeps a button wider than the bar on a row of its own without an empty row
        // before it. With room for 60 and buttons of 23, the third would end at 69, so it moves to
        // x = 0 on the next row. A gap never moves down for lack of room, and a button's Wrap
        // counts even when Wrapable is off.
        if (x > 0 && (rowEnded || (wrapable_ && !isGap(b) && x + w > room))) {
            x = 0;
            y += height;
            ++rows;
        }
        b->SetBounds(x, y, w, height);
        x += w;
        // Hidden buttons were skipped above, so their Wrap does not end a row.
        rowEnded = b->Wrap();
    }
    rowCount_ = rows;
    // Released before Realign(), so a new width arriving through SetBounds() can arrange the
    // buttons again.
    arranging_ = false;
    Invalidate();
    if (AutoSize()) Realign();
}

TToolButton* TToolBar::ButtonAt(TPoint Client) const {
    // A hidden button is not placed by ArrangeButtons() and may hold old bounds that overlap
    // another's, so it must be left out.
    for (TToolButton* b : buttons_)
        if (b->Visible() && b->BoundsRect().Contains(Client)) return b;
    return nullptr;
}

bool TToolBar::DialogChar(char32_t Key) {
    // The first button in bar order that accepts the key ends the search, so of two with the same
    // accelerator the earlier wins.
    for (TToolButton* b : buttons_)
        if (b->DialogChar(Key)) return true;
    return TCustomControl::DialogChar(Key);
}

bool TToolBar::canBeHot(const TToolButton* Button) {
    return Button && Button->Visible() && Button->IsEnabled() && !isGap(Button);
}

TToolButton* TToolBar::nextHot(TToolButton* From, int Step) const {
    const int n = ButtonCount();
    if (n == 0) return nullptr;
    const auto at = std::find(buttons_.begin(), buttons_.end(), From);
    // With no valid starting button the search begins just outside the ends: a step of 1 starts
    // from n - 1 and tries 0 first, a step of -1 starts from 0 and tries n - 1 first. Home, End
    // and DoEnter() pass null for this.
    int start = at == buttons_.end() ? (Step > 0 ? n - 1 : 0) : static_cast<int>(at - buttons_.begin());
    for (int i = 1; i <= n; ++i) {
        // The second modulo brings negative results back into range: with 4 buttons, start 0 and
        // step -1, -1 % 4 is -1 and becomes 3. Since i runs up to n, the starting button is tried
        // last, so a lone usable button is its own neighbour.
        TToolButton* b = buttons_[static_cast<std::size_t>(((start + Step * i) % n + n) % n)];
        if (canBeHot(b)) return b;
    }
    return nullptr;
}

void TToolBar::DoEnter() {
    // Tabbed to, the first button shows hot at once; a bar that only holds the focus (the form's
    // last resort) shows one from the first key.
    if (TabStop() && !canBeHot(hot_)) setHot(nextHot(nullptr, 1));
    TCustomControl::DoEnter();
}

void TToolBar::DoExit() {
    setHot(nullptr);
    TCustomControl::DoExit();
}

void TToolBar::KeyDown(UINT Key, std::uint8_t Shift) {
    // The keys handled here return without the base call, even if no button could react.
    switch (Key) {
    case VK_LEFT:
    case VK_RIGHT:
        setHot(nextHot(hot_, Key == VK_RIGHT ? 1 : -1));
        return;
    case VK_HOME:
        setHot(nextHot(nullptr, 1));
        return;
    case VK_END:
        setHot(nextHot(nullptr, -1));
        return;
    case VK_RETURN:
    case VK_SPACE:
        if (canBeHot(hot_)) {
            // A button that is its menu opens it; the others click.
            TToolButton* b = hot_;
            // The same test as in TToolButton::DialogChar(); the two must agree so that Enter and
            // an accelerator do the same thing.
            if ((b->menuItem_ && b->menuItem_->Count() > 0) || (b->dropdownMenu_ && b->style_ != tbsDropDown))
                b->OpenMenu(true);
            else
                b->Click();
        }
        return;
    case VK_DOWN:
        // Down also opens the menu of a drop-down button, which Enter or Space would click
        // instead.
        if (canBeHot(hot_) && hot_->HasMenu()) hot_->OpenMenu(true);
        return;
    default:
        break;
    }
    TCustomControl::KeyDown(Key, Shift);
}

void TToolBar::menuAcross(int Step) {
    // The step was posted, so the menu may have closed by now; the hot button then serves as the
    // starting point.
    TToolButton* from = menuButton_ ? menuButton_ : hot_;
    if (!from) return;
    // The next button round the ends that has a menu to open.
    TToolButton* next = from;
    // Buttons without a menu are passed over: from the first of three, where only the second has
    // none, a step of 1 reaches the third. Coming back round to the start means no other menu
    // exists, and the open one is left alone.
    for (int i = 0; i < ButtonCount(); ++i) {
        next = nextHot(next, Step);
        if (!next || next == from) return;
        if (next->HasMenu()) break;
    }
    if (!next || !next->HasMenu()) return;
    MenuSystem::Get().CloseAll();
    // Resets the old button now, because OpenMenu() below puts the next one in menuButton_. A
    // closing message still in the queue finds the new menu being tracked and is ignored.
    menuClosed();
    setHot(next);
    next->OpenMenu(true);
}

// Moves the hot mark from one button to another, keeping the bar's pointer and the buttons' own
// flags together. Null takes the mark away.
void TToolBar::setHot(TToolButton* Button) {
    if (Button == hot_) return;
    if (hot_) {
        hot_->hot_ = false;
        hot_->Invalidate();
    }
    hot_ = Button;
    if (hot_) {
        hot_->hot_ = true;
        hot_->Invalidate();
    }
}

// Undoes what OpenMenu() set up. A repeated call finds both the flag and the button cleared and
// does nothing, so the posted message and direct calls may overlap.
void TToolBar::menuClosed() {
    if (observing_) {
        if (MenuSystem* menus = MenuSystem::Instance()) menus->RemoveObserver(this);
        observing_ = false;
    }
    if (TToolButton* b = menuButton_) {
        // Cleared before the repaint is asked for, as Paint() draws the button named here as
        // sunken.
        menuButton_ = nullptr;
        b->pressed_ = false;
        b->Invalidate();
    }
}

void TToolBar::MenuLevelClosing(int Level) {
    // Told in the middle of tracking: the button comes up from the pump.
    if (Level == 0 && handle_) PostMessageA(handle_, kMenuClosedMessage, 0, 0);
}

LRESULT TToolBar::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case kMenuClosedMessage:
        // By the time the message arrives another menu may have been opened, and its button must
        // stay down.
        if (!MenuSystem::Get().IsTracking()) menuClosed();
        return 0;
    case kMenuAcrossMessage:
        menuAcross(WParam ? 1 : -1);
        return 0;
    case WM_MOUSEMOVE:
        // Over the bar between its buttons (a button hears the moves over itself).
        if (!(WParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) setHot(nullptr);
        break;
    case WM_MOUSELEAVE:
        // Answers the request made in TToolButton::MouseMove() when the pointer leaves the bar's
        // window.
        setHot(nullptr);
        return 0;
    default:
        break;
    }
    return TCustomControl::WndProc(Msg, WParam, LParam);
}

// The lower limits match the code above: button sizes start at 0, where the setters clamp, and
// ImageIndex starts at -1, which Paint() takes as no image.
void RegisterToolBarClasses(TClassRegistry& R) {
    static const TEnumInfo style{"TToolButtonStyle", {"tbsButton", "tbsCheck", "tbsDropDown", "tbsSeparator", "tbsDivider"}};
    // The bar's own properties go before TabOrder, where the designer writes them.
    R.Register<TToolBar, TCustomControl>()
        .Redeclare("Align").Default(alTop)
        .Redeclare("Anchors").Default((1u << akLeft) | (1u << akTop) | (1u << akRight))
        .Redeclare("Color").Default(clBtnFace)
        .Integer("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight).Default(22).Range(0, 16384)
        .WrittenBefore("TabOrder")
        .Integer("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth).Default(23).Range(0, 16384)
        .WrittenBefore("TabOrder")
        .Boolean("Flat", &TToolBar::Flat, &TToolBar::SetFlat).Default(true)
        .WrittenBefore("TabOrder")
        .Reference<TCustomImageList>("Images", &TToolBar::Images, &TToolBar::SetImages)
        .WrittenBefore("TabOrder")
        .Boolean("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions).Default(false)
        .WrittenBefore("TabOrder")
        .Boolean("Wrapable", &TToolBar::Wrapable, &TToolBar::SetWrapable).Default(true);
    // A button's size follows its bar: only a separator's width is its own.
    R.Register<TToolButton, TGraphicControl>()
        .Redeclare("Width").Stored([](const TToolButton& B) { return isGap(&B); })
        .Redeclare("Height").NotStored()
        .Boolean("AllowAllUp", &TToolButton::AllowAllUp, &TToolButton::SetAllowAllUp).Default(false)
        .Boolean("Down", &TToolButton::Down, &TToolButton::SetDown).Default(false)
        .Reference<TPopupMenu>("DropdownMenu", &TToolButton::DropdownMenu, &TToolButton::SetDropdownMenu)
        .Boolean("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped).Default(false)
        .Integer("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex).Default(-1).Range(-1, 1 << 20)
        .Reference<TMenuItem>("MenuItem", &TToolButton::MenuItem, &TToolButton::SetMenuItem)
        .Boolean("Wrap", &TToolButton::Wrap, &TToolButton::SetWrap).Default(false)
        .Enumeration("Style", style, &TToolButton::Style, &TToolButton::SetStyle).Default(tbsButton);
}

} // namespace vb
