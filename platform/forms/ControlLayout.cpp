// The layout of a parent's children: Align, Anchors, Margins, Padding, Constraints, AutoSize.
#include "platform/forms/ControlLayout.h"

#include "platform/core/Exceptions.h"
#include "platform/forms/Control.h"
#include "platform/gdi/GraphicsObjects.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace vb {

// ---- TMargins, TSizeConstraints ----------------------------------------------------------------

void TMargins::set(int& Field, int Value) {
    if (Field == Value) return;
    Field = Value;
    if (OnChange) OnChange();
}

void TMargins::SetBounds(int ALeft, int ATop, int ARight, int ABottom) {
    if (left_ == ALeft && top_ == ATop && right_ == ARight && bottom_ == ABottom) return;
    left_ = ALeft;
    top_ = ATop;
    right_ = ARight;
    bottom_ = ABottom;
    if (OnChange) OnChange();
}

void TMargins::Assign(TPersistent* Source) {
    if (auto* m = As<TMargins>(Source)) {
        SetBounds(m->left_, m->top_, m->right_, m->bottom_);
        return;
    }
    TPersistent::Assign(Source);
}

void TSizeConstraints::SetMinWidth(int Value) {
    Value = std::max(0, Value);
    if (minWidth_ == Value) return;
    minWidth_ = Value;
    if (maxWidth_ > 0 && maxWidth_ < minWidth_) maxWidth_ = minWidth_;
    changed();
}

void TSizeConstraints::SetMinHeight(int Value) {
    Value = std::max(0, Value);
    if (minHeight_ == Value) return;
    minHeight_ = Value;
    if (maxHeight_ > 0 && maxHeight_ < minHeight_) maxHeight_ = minHeight_;
    changed();
}

void TSizeConstraints::SetMaxWidth(int Value) {
    Value = std::max(0, Value);
    if (maxWidth_ == Value) return;
    maxWidth_ = Value;
    if (maxWidth_ > 0 && minWidth_ > maxWidth_) minWidth_ = maxWidth_;
    changed();
}

void TSizeConstraints::SetMaxHeight(int Value) {
    Value = std::max(0, Value);
    if (maxHeight_ == Value) return;
    maxHeight_ = Value;
    if (maxHeight_ > 0 && minHeight_ > maxHeight_) minHeight_ = maxHeight_;
    changed();
}

void TSizeConstraints::Assign(TPersistent* Source) {
    if (auto* c = As<TSizeConstraints>(Source)) {
        minWidth_ = c->minWidth_;
        minHeight_ = c->minHeight_;
        maxWidth_ = c->maxWidth_;
        maxHeight_ = c->maxHeight_;
        changed();
        return;
    }
    TPersistent::Assign(Source);
}

int TSizeConstraints::ConstrainWidth(int Width) const {
    if (maxWidth_ > 0) Width = std::min(Width, maxWidth_);
    return std::max(Width, minWidth_);
}

int TSizeConstraints::ConstrainHeight(int Height) const {
    if (maxHeight_ > 0) Height = std::min(Height, maxHeight_);
    return std::max(Height, minHeight_);
}

// ---- The layout ----------------------------------------------------------------------------------

// The layout's access to the controls' private state.
class TControlLayout {
public:
    static void Run(TWinControl& Parent, TControl* Changed) {
        TRect rect = Parent.AlignRect();
        for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) alignAll(Parent, align, Changed, rect);
        const TRect client = Parent.ClientRect();
        for (TControl* c : Parent.controls_)
            if (c->align_ == alNone && c->Visible()) anchor(*c, client.Width(), client.Height());
    }

    static void Place(TControl& C, int Left, int Top, int Width, int Height) {
        const bool was = C.aligning_;
        C.aligning_ = true;
        struct Restore {
            TControl& c;
            bool was;
            ~Restore() { c.aligning_ = was; }
        } restore{C, was};
        C.SetBounds(Left, Top, Width, Height);
    }

private:
    // Where a control of the alignment sits toward its edge: the nearer, the smaller.
    static std::int64_t towardEdge(const TControl& C, TAlign Align) {
        switch (Align) {
        case alTop: return C.Top();
        case alBottom: return -(std::int64_t{C.Top()} + C.Height());
        case alLeft: return C.Left();
        case alRight: return -(std::int64_t{C.Left()} + C.Width());
        default: return 0;
        }
    }

    // The changed control first, then the others in child order, sorted by their place toward
    // the edge; ties keep that order at the top and left and go the other way at the bottom and
    // right, where the later child is nearer the edge.
    static void alignAll(TWinControl& Parent, TAlign Align, TControl* Changed, TRect& Rect) {
        std::vector<TControl*> list;
        if (Changed && Changed->align_ == Align && Changed->Visible() && Changed->Parent() == &Parent)
            list.push_back(Changed);
        for (TControl* c : Parent.controls_)
            if (c != Changed && c->align_ == Align && c->Visible()) list.push_back(c);
        if (list.empty()) return;
        if (Align == alBottom || Align == alRight) std::reverse(list.begin(), list.end());
        if (Align != alClient) {
            std::vector<std::pair<std::int64_t, TControl*>> keyed;
            keyed.reserve(list.size());
            for (TControl* c : list) keyed.emplace_back(towardEdge(*c, Align), c);
            std::stable_sort(keyed.begin(), keyed.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
            for (std::size_t i = 0; i < list.size(); ++i) list[i] = keyed[i].second;
        }
        for (TControl* c : list) alignOne(*c, Align, Rect);
    }

    static void alignOne(TControl& C, TAlign Align, TRect& Rect) {
        TRect m{0, 0, 0, 0};
        if (C.alignWithMargins_) m = {C.margins_.Left(), C.margins_.Top(), C.margins_.Right(), C.margins_.Bottom()};
        const int spaceW = std::max(0, Rect.Width() - m.Left - m.Right);
        const int spaceH = std::max(0, Rect.Height() - m.Top - m.Bottom);
        const TSizeConstraints& k = C.constraints_;
        switch (Align) {
        case alTop: {
            const int h = k.ConstrainHeight(C.Height());
            Place(C, Rect.Left + m.Left, Rect.Top + m.Top, spaceW, h);
            Rect.Top += m.Top + C.Height() + m.Bottom;
            break;
        }
        case alBottom: {
            const int h = k.ConstrainHeight(C.Height());
            Place(C, Rect.Left + m.Left, Rect.Bottom - m.Bottom - h, spaceW, h);
            Rect.Bottom -= m.Top + C.Height() + m.Bottom;
            break;
        }
        case alLeft: {
            const int w = k.ConstrainWidth(C.Width());
            Place(C, Rect.Left + m.Left, Rect.Top + m.Top, w, spaceH);
            Rect.Left += m.Left + C.Width() + m.Right;
            break;
        }
        case alRight: {
            const int w = k.ConstrainWidth(C.Width());
            Place(C, Rect.Right - m.Right - w, Rect.Top + m.Top, w, spaceH);
            Rect.Right -= m.Left + C.Width() + m.Right;
            break;
        }
        case alClient:
            Place(C, Rect.Left + m.Left, Rect.Top + m.Top, spaceW, spaceH);
            break;
        default:
            break;
        }
        // What is left never turns inside out.
        Rect.Right = std::max(Rect.Right, Rect.Left);
        Rect.Bottom = std::max(Rect.Bottom, Rect.Top);
    }

    // One axis of the anchors: the start and size for a parent of Size, from the control's start
    // and size when the parent was Original.
    static std::pair<int, int> anchorAxis(bool Near, bool Far, int Start, int Size, int Original, int Now) {
        if (Near && Far) return {Start, std::max(0, Size + Now - Original)};
        if (Far) return {Start + Now - Original, Size};
        if (Near || Original <= 0) return {Start, Size};
        // The centre keeps its proportional place.
        return {MulDiv(Start + Size / 2, Now, Original) - Size / 2, Size};
    }

    static void anchor(TControl& C, int Width, int Height) {
        const TAnchors a = C.anchors_;
        if (a == kDefaultAnchors) return;
        const TRect& b = C.anchorBounds_;
        const auto [left, w] = anchorAxis(HasAnchor(a, akLeft), HasAnchor(a, akRight), b.Left, b.Width(),
                                          C.anchorParentSize_.X, Width);
        const auto [top, h] = anchorAxis(HasAnchor(a, akTop), HasAnchor(a, akBottom), b.Top, b.Height(),
                                         C.anchorParentSize_.Y, Height);
        Place(C, left, top, w, h);
    }

    friend class TWinControl;
};

// ---- TControl ------------------------------------------------------------------------------------

void TControl::SetAlign(TAlign Value) {
    if (align_ == Value) return;
    const TAlign was = align_;
    align_ = Value;
    // An aligned control is anchored to the edges it sticks to, as the framework does.
    if (!ComponentState().Contains(csLoading)) {
        switch (Value) {
        case alTop: anchors_ = (1u << akLeft) | (1u << akTop) | (1u << akRight); break;
        case alBottom: anchors_ = (1u << akLeft) | (1u << akBottom) | (1u << akRight); break;
        case alLeft: anchors_ = (1u << akLeft) | (1u << akTop) | (1u << akBottom); break;
        case alRight: anchors_ = (1u << akRight) | (1u << akTop) | (1u << akBottom); break;
        case alClient: anchors_ = (1u << akLeft) | (1u << akTop) | (1u << akRight) | (1u << akBottom); break;
        default:
            if (was != alNone && Value == alNone) anchors_ = kDefaultAnchors;
            break;
        }
    }
    if (Value == alNone && parent_) {
        // Back where it was put by hand.
        SetBounds(explicit_.Left, explicit_.Top, explicit_.Width(), explicit_.Height());
    }
    requestAlign();
}

void TControl::SetAnchors(TAnchors Value) {
    Value &= 0xF;
    if (anchors_ == Value) return;
    anchors_ = Value;
    notePlacedByHand();
}

void TControl::SetAlignWithMargins(bool Value) {
    if (alignWithMargins_ == Value) return;
    alignWithMargins_ = Value;
    requestAlign();
}

void TControl::SetAlignedBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // Placed by another rule than the parent's layout, which would place it again.
    if (parent_) parent_->laidOut_ = false;
    TControlLayout::Place(*this, ALeft, ATop, AWidth, AHeight);
}

void TControl::notePlacedByHand() {
    explicit_ = bounds_;
    anchorBounds_ = bounds_;
    if (parent_) {
        const TRect client = parent_->ClientRect();
        anchorParentSize_ = {client.Width(), client.Height()};
    }
}

void TControl::requestAlign() {
    if (parent_ && !aligning_) parent_->Realign(this);
}

// ---- TWinControl ---------------------------------------------------------------------------------

void TWinControl::SetAutoSize(bool Value) {
    if (autoSize_ == Value) return;
    autoSize_ = Value;
    Realign();
}

void TWinControl::SetDesignSize(const std::vector<std::int64_t>& Value) {
    if (!Value.empty() && Value.size() != 2) throw EInvalidOperation("A design size is a width and a height");
    designSize_ = Value;
}

void TWinControl::alignInserted(TControl* Control) {
    // The others are laid out as a layout would lay them out now, over the same area, and the new
    // child keeps the place it has: a layout would move nothing. Adding many children one at a
    // time so stays linear.
    if (laidOut_ && !realigning_ && alignDisabled_ == 0 && !autoSize_ && Control->align_ == alNone &&
        AlignRect() == laidOutRect_)
        return;
    Realign(Control);
}

void TWinControl::EnableAlign() {
    if (alignDisabled_ > 0 && --alignDisabled_ == 0) Realign();
}

TRect TWinControl::AlignRect() const {
    TRect r = ClientRect();
    r.Left += padding_.Left();
    r.Top += padding_.Top();
    r.Right = std::max(r.Left, r.Right - padding_.Right());
    r.Bottom = std::max(r.Top, r.Bottom - padding_.Bottom());
    return r;
}

void TWinControl::Realign(TControl* Changed) {
    // A layout held back leaves the children as they were: they are no longer known laid out.
    laidOut_ = false;
    if (realigning_ || alignDisabled_ > 0) return;
    const TComponentState state = ComponentState();
    if (state.Contains(csLoading) || state.Contains(csDestroying)) return;
    realigning_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{realigning_};
    // Known laid out from here, unless a layout is asked for (and held back) while this one runs
    // or this one fails.
    laidOut_ = !autoSize_;
    laidOutRect_ = AlignRect();
    try {
        TControlLayout::Run(*this, Changed);
    } catch (...) {
        laidOut_ = false;
        throw;
    }
    if (!autoSize_) return;
    // Fit the children, on the sides the control's own alignment leaves to it.
    const TRect inner = AlignRect();
    const TRect client = ClientRect();
    int right = inner.Left, bottom = inner.Top;
    for (TControl* c : controls_) {
        if (!c->Visible()) continue;
        const int mr = c->alignWithMargins_ ? c->margins_.Right() : 0;
        const int mb = c->alignWithMargins_ ? c->margins_.Bottom() : 0;
        if (c->align_ != alTop && c->align_ != alBottom && c->align_ != alClient)
            right = std::max(right, c->Left() + c->Width() + mr);
        if (c->align_ != alLeft && c->align_ != alRight && c->align_ != alClient)
            bottom = std::max(bottom, c->Top() + c->Height() + mb);
    }
    const bool fitWidth = Align() != alTop && Align() != alBottom && Align() != alClient;
    const bool fitHeight = Align() != alLeft && Align() != alRight && Align() != alClient;
    const int w = fitWidth ? right + (client.Right - inner.Right) + (Width() - client.Width()) : Width();
    const int h = fitHeight ? bottom + (client.Bottom - inner.Bottom) + (Height() - client.Height()) : Height();
    if (w == Width() && h == Height()) return;
    // A size of its own making: the explicit bounds stay those given by hand.
    TControlLayout::Place(*this, Left(), Top(), w, h);
    TControlLayout::Run(*this, Changed);
    if (Parent() && Align() != alNone) Parent()->Realign(this);
}

} // namespace vb
