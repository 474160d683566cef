#pragma once
// What a control's place in its parent follows when the parent is laid out: Align, Anchors,
// Margins (with AlignWithMargins), the parent's Padding, and the control's Constraints.
//
// A parent lays out its children (TWinControl::Realign) when its client area changes size, when
// a child is shown or hidden, or when an aligned child changes its bounds, Align or margins; a
// form read from a file is laid out once reading is over. Inside the client area, less the
// parent's Padding (and its own frame: a panel's bevels and border), the aligned children take
// their edges in this order: alTop, alBottom, alLeft, alRight, then alClient fills what is left;
// alCustom and alNone keep their bounds, alNone moving by its Anchors. Among the children of one
// alignment, the one whose change asked for the layout goes first; the others are ordered by their
// place toward the edge (alTop by Top, ties in child order; alBottom by bottom edge, ties with the
// later child nearer the edge; alLeft and alRight alike).
//
// Anchors keep the distances of the anchored edges to the parent's edges from when the control
// was last placed by hand (or read): with both akLeft and akRight the width follows the parent,
// with only akRight the control moves with the right edge, with neither its centre keeps its
// proportional place; the same vertically.
#include "platform/core/Object.h"

#include <functional>

namespace vb {

enum TAlign : int { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

enum TAnchorKind : int { akLeft, akTop, akRight, akBottom };
// A set of TAnchorKind, bit n for kind n.
using TAnchors = unsigned;
constexpr TAnchors kDefaultAnchors = (1u << akLeft) | (1u << akTop);
constexpr bool HasAnchor(TAnchors Set, TAnchorKind Kind) { return (Set >> Kind) & 1u; }

// Four distances around a control (its margins) or inside a parent (its padding). Every change
// raises OnChange.
class TMargins : public TPersistent {
    VB_CLASS(TMargins, TPersistent)
public:
    // A control's margins are 3 on each side until set.
    explicit TMargins(int Initial = 3) : left_(Initial), top_(Initial), right_(Initial), bottom_(Initial) {}

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Right() const { return right_; }
    int Bottom() const { return bottom_; }
    void SetLeft(int Value) { set(left_, Value); }
    void SetTop(int Value) { set(top_, Value); }
    void SetRight(int Value) { set(right_, Value); }
    void SetBottom(int Value) { set(bottom_, Value); }
    void SetBounds(int ALeft, int ATop, int ARight, int ABottom);
    void Assign(TPersistent* Source) override;

    std::function<void()> OnChange;

private:
    void set(int& Field, int Value);
    int left_, top_, right_, bottom_;
};

// A parent's padding: 0 on each side until set.
class TPadding : public TMargins {
    VB_CLASS(TPadding, TMargins)
public:
    TPadding() : TMargins(0) {}
};

// The smallest and largest size a control may take; 0 is no limit. A limit set below the other
// side's moves that side along, as a designer expects. Every change raises OnChange.
class TSizeConstraints : public TPersistent {
    VB_CLASS(TSizeConstraints, TPersistent)
public:
    int MinWidth() const { return minWidth_; }
    int MinHeight() const { return minHeight_; }
    int MaxWidth() const { return maxWidth_; }
    int MaxHeight() const { return maxHeight_; }
    void SetMinWidth(int Value);
    void SetMinHeight(int Value);
    void SetMaxWidth(int Value);
    void SetMaxHeight(int Value);
    void Assign(TPersistent* Source) override;
    // A width or height within the limits.
    int ConstrainWidth(int Width) const;
    int ConstrainHeight(int Height) const;

    std::function<void()> OnChange;

private:
    void changed() {
        if (OnChange) OnChange();
    }
    int minWidth_ = 0, minHeight_ = 0, maxWidth_ = 0, maxHeight_ = 0;
};

} // namespace vb
