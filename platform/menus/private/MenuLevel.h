#pragma once
// One open menu window: its layout, its selection, its scrolling and its painting.
//
// A level taller than the work area of its monitor is cut to that height and scrolls: a strip of
// kScrollArrowHeight at the top and at the bottom shows an arrow, and the items show between the
// strips, moved up by the scroll offset. Hit-testing and painting read the same item rectangles
// (the layout's, in content coordinates) through SlotRect, which applies the offset.
#include "platform/graphics/Geometry.h"
#include "platform/menus/MenuLayout.h"
#include "platform/menus/Menus.h"
#include "platform/windows/Windows.h"

#include <functional>
#include <memory>
#include <vector>

namespace vb::menus {

class MenuLevel {
public:
    static constexpr int kScrollArrowHeight = 16;

    // The outer size of a level window for Layout in a work area AreaHeight high.
    static TSize WindowSizeFor(const MenuLayout& ALayout, int AreaHeight);

    // Creates and shows the level's window (not activated) at Window, owned by Owner. WorkArea is
    // the work area of the monitor it opened on, which later layouts are cut to.
    // EOutOfResources when the window cannot be made.
    // Shown false: the window is made hidden (PaintHidden paints it whole).
    MenuLevel(TMenuItem* AParent, MenuLayout ALayout, TRect AWindow, TRect AWorkArea, HWND Owner, bool AKeyboardCues,
              bool Shown = true);
    // Destroys the window.
    ~MenuLevel();
    MenuLevel(const MenuLevel&) = delete;
    MenuLevel& operator=(const MenuLevel&) = delete;

    HWND Window() const { return window_; }
    TMenuItem* Parent() const { return parent_; }
    const MenuLayout& Layout() const { return layout_; }
    int Selected() const { return selected_; }
    TMenuItem* SelectedItem() const;
    TMenuItem* ItemAt(int Slot) const;
    int SlotCount() const { return static_cast<int>(layout_.slots.size()); }

    // ---- Scrolling ----
    bool Scrolls() const { return scrolls_; }
    int ScrollOffset() const { return scroll_; }
    // The client area the items show in (all of it unless the level scrolls).
    TRect ItemArea() const;
    // Whether the items can move further: Direction < 0 towards the top, > 0 towards the bottom.
    bool CanScroll(int Direction) const;
    // Moves the items by Pixels (positive shows later items); an item that leaves the visible
    // area loses the selection. True when the offset changed.
    bool ScrollBy(int Pixels);
    // Moves the items so that Slot shows whole.
    void ScrollIntoView(int Slot);
    // A step of the arrows and the wheel: the height of the first item leaving the view.
    int ScrollStep(int Direction) const;

    // ---- Geometry ----
    // The slot's rectangle in client coordinates, scroll offset applied.
    TRect SlotRect(int Slot) const;
    // The same in screen coordinates.
    TRect SlotScreenRect(int Slot) const;
    // The slot shown under the screen point (only where it is visible), or -1.
    int SlotAt(TPoint Screen) const;
    // The scroll arrow under the screen point: -1 the top one, +1 the bottom one, 0 none.
    int ArrowAt(TPoint Screen) const;
    bool Contains(TPoint Screen) const;

    // Paints the frame and every item of a hidden level's window, as its first showing would.
    void PaintHidden();

    // ---- Selection ----
    // Selects Slot (-1 for none), scrolling it into view; repaints the two items concerned.
    void Select(int Slot);
    // Moves the selection one step, skipping separators, wrapping around; from the edge with
    // FromEdge (Home, End, a newly opened level). True when something was selected.
    bool SelectStep(int Step, bool FromEdge);
    // The slot in the neighbouring column (Direction -1 left, +1 right) nearest to the selected
    // item's height, or -1 when there is no such column.
    int SlotInNextColumn(int Direction) const;

    // Shows new items: lays the level out again, keeps the selected item selected when it is
    // still there, resizes the window (cut to its work area's height) and repaints it.
    void Relayout(MenuLayout ALayout);
    const TRect& WorkArea() const { return workArea_; }

    bool KeyboardCues() const { return keyboardCues_; }
    void SetKeyboardCues(bool Value);

    // Called whenever the selection changes (the tracker tells the menu system's observers).
    void SetSelectionListener(std::function<void()> Listener) { selectionListener_ = std::move(Listener); }

private:
    LRESULT proc(HWND H, UINT M, WPARAM W, LPARAM L);
    void paint(const TRect& Asked);
    void paintArrows(HDC DC);
    void invalidateSlot(int Slot);
    void fitWindow(int OuterHeight);
    int maxScroll() const;

    TMenuItem* parent_;
    MenuLayout layout_;
    TRect workArea_;
    HWND window_ = 0;
    int selected_ = -1;
    std::function<void()> selectionListener_;
    bool keyboardCues_ = false;
    bool scrolls_ = false;
    int scroll_ = 0;
    int clientHeight_ = 0;
    bool fullPaint_ = true;
    // The window's client area still holds only what it was made with: the menu colour, which
    // was createdColor_. Only this level draws on its window, and the first full paint need not
    // fill it again.
    bool untouched_ = true;
    COLORREF createdColor_ = 0;
    std::vector<int> dirty_;
    // Expires when the level goes: a handler that closes the menus while the level paints.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

} // namespace vb::menus
