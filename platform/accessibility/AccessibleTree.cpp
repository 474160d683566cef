// The accessible tree: a snapshot of the live forms, controls and menus, the events between two
// snapshots, and the actions a reader may take on a node.
#include "platform/accessibility/AccessibleTree.h"

#include "platform/core/Exceptions.h"
#include "platform/forms/Application.h"
#include "platform/forms/Control.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Form.h"
#include "platform/forms/StdCtrls.h"
#include "platform/menus/MenuSystem.h"
#include "platform/menus/Menus.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include <algorithm>
#include <array>
#include <limits>

namespace vb {

namespace {

// AccessibleRoleName indexes this table with the enum value itself, so the names must stand in the
// order of AccessibleRole. The size is fixed at 20: a name left out would not stop the build but
// leave an empty last entry.
constexpr std::array<std::string_view, 20> kRoleNames = {
    "application", "frame",     "dialog",    "alert", "menu bar", "menu",  "popup menu",
    "menu item",   "check menu item", "radio menu item", "separator", "push button", "check box",
    "label",       "text",      "list",      "list item", "panel", "image", "filler",
};

// Entry i names the state whose value is 1u << i, so the order follows the bits. Index 2,
// "focusable", is the name of bit 4.
constexpr std::array<std::string_view, kAccessibleStateCount> kStateNames = {
    "enabled", "sensitive", "focusable", "focused", "selected", "showing", "visible", "checked", "checkable",
    "active",  "modal",     "expandable", "expanded", "editable", "single line", "selectable", "multi line",
};

// "Ctrl+Shift+O" as AT-SPI2 writes it: "<Control><Shift>O".
std::string KeyBindingOf(TShortCut shortCut) {
    // Without a shortcut the result is empty, so the binding that fillItem puts together ends
    // right after its ";;".
    if (shortCut == scNone) return "";
    const std::string text = ShortCutToText(shortCut);
    std::string out;
    std::string_view rest = text;
    // Each round takes one known modifier off the front. "Ctrl+Shift+O" gives "<Control>" and
    // leaves "Shift+O", then gives "<Shift>" and leaves "O", which has no plus and ends the loop.
    for (;;) {
        const std::size_t plus = rest.find('+');
        // A plus with nothing after it is the key, not a separator. "Ctrl++" loses "Ctrl+" in the
        // first round and keeps "+" as its key in the second.
        if (plus == std::string_view::npos || plus + 1 >= rest.size()) break;
        const std::string_view mod = rest.substr(0, plus);
        if (mod == "Ctrl") out += "<Control>";
        else if (mod == "Shift") out += "<Shift>";
        else if (mod == "Alt") out += "<Alt>";
        else break;
        rest = rest.substr(plus + 1);
    }
    // Whatever stopped the loop is added unsplit, so an unknown modifier stays in the text as it
    // was written.
    return out + std::string(rest);
}

// A menu's mnemonic: the character after &, or the first one of a caption without one, as the
// menus take it.
std::string Mnemonic(std::string_view caption, bool withAlt, bool firstWithout = true) {
    char key = GetHotkey(caption);
    // Buttons and check boxes pass firstWithout as false: a caption of theirs without a marked
    // hotkey has no mnemonic. Menu items take the default and fall back to the first character.
    if (!key && firstWithout) {
        const std::string plain = StripHotkey(caption);
        // A byte of 0x80 or more is one part of a longer UTF-8 character and would not be valid
        // text alone, so such a caption gets no fallback key. Neither does one that starts with a
        // blank.
        if (!plain.empty() && static_cast<unsigned char>(plain[0]) < 0x80 && plain[0] != ' ') key = plain[0];
    }
    if (!key) return "";
    // Only A to Z are lowered; digits and other characters pass as they are. "&File" gives "f", or
    // "<Alt>f" with withAlt.
    const char lower = static_cast<char>(key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key);
    return (withAlt ? "<Alt>" : "") + std::string(1, lower);
}

// Counts the bytes that do not have the form 10xxxxxx, which in UTF-8 are the first bytes of
// characters. The two bytes C3 A9 count as one. Control uses it to turn a byte offset into a caret
// position.
int CharacterCount(std::string_view utf8) {
    int n = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Hidden sub-items do not count: an item whose sub-items are all hidden gets the role of a plain
// menu item and is not marked expandable.
bool HasSubItems(const TMenuItem* item) {
    for (int i = 0; i < item->Count(); ++i)
        if (item->Items(i)->Visible()) return true;
    return false;
}

} // namespace

// The index is not checked, so a new role needs its name in the table before it is used here.
std::string_view AccessibleRoleName(AccessibleRole role) { return kRoleNames[static_cast<std::size_t>(role)]; }

std::string_view AccessibleStateName(AccessibleState state) {
    // The value must be exactly one bit. Zero or several bits together match no entry and give an
    // empty name; AccessibleStateNames is the one that takes a set apart.
    for (int i = 0; i < kAccessibleStateCount; ++i)
        if (state == (1u << i)) return kStateNames[static_cast<std::size_t>(i)];
    return "";
}

std::vector<std::string> AccessibleStateNames(AccessibleStates states) {
    std::vector<std::string> out;
    for (int i = 0; i < kAccessibleStateCount; ++i)
        if (states & (1u << i)) out.emplace_back(kStateNames[static_cast<std::size_t>(i)]);
    return out;
}

// An id is bound to the kind, the object's address and the extra number, and stays the same from
// snapshot to snapshot until Forget drops it. Diff and replace match nodes by id alone, so they
// depend on this. The application has the fixed id 0, where tree walks start.
std::uint32_t AccessibleIds::IdOf(AccessibleKind kind, const void* object, int extra) {
    if (kind == AccessibleKind::Application) return 0;
    // When the key is known, try_emplace leaves the stored id alone and next_ does not move. next_
    // is never turned back, so an object that was forgotten and is seen again gets a new id.
    auto [it, made] = ids_.try_emplace({static_cast<int>(kind), object, extra}, next_);
    if (made) ++next_;
    return it->second;
}

// Looks up without making an id, unlike IdOf, so asking about an object that was never in the tree
// leaves no entry behind.
std::uint32_t AccessibleIds::Find(AccessibleKind kind, const void* object, int extra) const {
    if (kind == AccessibleKind::Application) return 0;
    const auto it = ids_.find({static_cast<int>(kind), object, extra});
    return it == ids_.end() ? kNoAccessibleNode : it->second;
}

// Must run when a control is freed: another object may later be made at the same address and would
// otherwise inherit its ids, and readers would take it for the old one.
void AccessibleIds::Forget(const void* control) {
    for (const AccessibleKind kind : {AccessibleKind::Form, AccessibleKind::Control, AccessibleKind::ListItem}) {
        const int k = static_cast<int>(kind);
        // The keys are ordered by kind, object and extra, so all entries of one object and kind
        // are neighbours. The range from the smallest to the largest extra also takes every row of
        // a list box, whose rows use the extras 1, 2, 3 and so on.
        ids_.erase(ids_.lower_bound({k, control, std::numeric_limits<int>::min()}),
                   ids_.upper_bound({k, control, std::numeric_limits<int>::max()}));
    }
}

// ---- Taking a snapshot, whole or in parts ----

class AccessibleTreeBuilder {
public:
    // Writes straight into the tree it is given, so it can fill an empty one or add a part to the
    // live one. menus_ may be null: Build, Form, MenuBar and FocusHolder test for that, while
    // Level and Items rely on their callers having done so.
    AccessibleTreeBuilder(AccessibleTree& tree, AccessibleIds& ids) : tree_(tree), ids_(ids), menus_(MenuSystem::Instance()) {}

    void Build() {
        tree_.nodes_.clear();
        AccessibleNode& app = add(kNoAccessibleNode, AccessibleKind::Application, nullptr, AccessibleRole::Application);
        TApplication* application = Application();
        app.Name = application ? application->DisplayTitle() : "";
        app.States = asEnabled | asSensitive | asShowing | asVisible;
        Desktop* desktop = Desktop::Current();
        // Without a desktop there are no windows to read, and the tree is the application node
        // alone.
        if (!desktop) return;
        // Frames in the order they were first seen, so a frame keeps its place as others come,
        // go and take turns on top.
        std::vector<std::pair<std::uint32_t, TForm*>> forms;
        for (const HWND hwnd : desktop->TopLevelWindows()) {
            // A top-level window that does not belong to a form is passed over, and so is a form
            // that is not showing.
            auto* form = As<TForm>(FindControl(hwnd));
            if (form && form->Showing()) forms.emplace_back(ids_.IdOf(AccessibleKind::Form, form), form);
        }
        // The pairs compare by id first, and each form has its own id, so the pointers do not
        // decide. Windows listed with the ids 7 and 1 come out as 1 and 7. frameIndexFor counts on
        // the same order when it puts in a single frame.
        std::sort(forms.begin(), forms.end());
        for (const auto& [id, form] : forms) Form(0, *form);
        // The open levels of a popup menu hang under the application.
        if (menus_ && menus_->IsTracking() && menus_->LevelCount() > 0 && !menus_->TrackingBarForm()) Level(0, 0);
        // The focus comes last because FocusHolder accepts only nodes that are already in the
        // tree.
        ApplyFocus(tree_, FocusHolder());
    }

    // The node that has the focus now: while a menu tracks, the selected item of the deepest
    // level that has one (menus never take the keyboard focus), else the selected item of the
    // tracked menu bar; else (a menu with nothing selected too) the focused control.
    std::uint32_t FocusHolder() {
        // IdOf hands out an id even for an object that has no node, so the id is checked against
        // the tree before it is returned.
        const auto known = [&](std::uint32_t id) { return tree_.Find(id) ? id : kNoAccessibleNode; };
        if (menus_ && menus_->IsTracking()) {
            // Goes from the deepest level outwards. With a submenu just open and nothing selected
            // in it, the item it opened from is still selected one level up and holds the focus.
            for (int i = menus_->LevelCount() - 1; i >= 0; --i) {
                const MenuLevelInfo level = menus_->Level(i);
                if (level.selected >= 0 && level.layout && level.selected < static_cast<int>(level.layout->slots.size()))
                    return known(ids_.IdOf(AccessibleKind::LevelItem, level.layout->slots[static_cast<std::size_t>(level.selected)].item));
            }
            // Reached when no open level has a selected item, as when a bar item is highlighted
            // but its drop-down is closed or has no selection yet.
            if (const HWND bar = menus_->TrackingBarForm(); bar && menus_->BarSelected(bar) >= 0) {
                const MenuLayout* layout = menus_->BarLayout(bar);
                const int slot = menus_->BarSelected(bar);
                if (layout && slot < static_cast<int>(layout->slots.size()))
                    return known(ids_.IdOf(AccessibleKind::BarItem, layout->slots[static_cast<std::size_t>(slot)].item));
            }
        }
        auto* control = As<TWinControl>(FindControl(GetFocus()));
        // A form that has the keyboard focus itself is not reported as a focus holder.
        if (!control || Is<TForm>(control)) return kNoAccessibleNode;
        const AccessibleNode* n = tree_.Find(ids_.IdOf(AccessibleKind::Control, control));
        // Control does not mark panels as focusable, so keyboard focus in one counts as no focus
        // here.
        return n && (n->States & asFocusable) ? n->Id : kNoAccessibleNode;
    }

    // Only sets the mark and does not take it from another node, so it suits a tree that was just
    // built. A holder of kNoAccessibleNode finds no node and changes nothing.
    static void ApplyFocus(AccessibleTree& tree, std::uint32_t holder) {
        auto it = tree.nodes_.find(holder);
        if (it != tree.nodes_.end()) it->second.States |= asFocused;
    }

    // ---- Parts, each added as the last child of Parent; they return the new node's id ----

    std::uint32_t Form(std::uint32_t parent, TForm& form) {
        const HWND hwnd = form.Handle();
        AccessibleRole role = AccessibleRole::Frame;
        // The component's name is tested before Modal, so a modal message box is an alert and not
        // a dialog. It still gets the modal state below.
        if (form.Name() == "MessageForm") role = AccessibleRole::Alert;
        else if (form.Modal()) role = AccessibleRole::Dialog;
        AccessibleNode& n = add(parent, AccessibleKind::Form, &form, role);
        n.Name = StripHotkey(form.Caption());
        n.Window = hwnd;
        n.States = asEnabled | asSensitive | asShowing | asVisible | asFocusable;
        if (hwnd == GetActiveWindow()) n.States |= asActive;
        if (form.Modal()) n.States |= asModal;
        TRect r{};
        // If the rectangle can't be read, the extents keep their default value.
        if (GetWindowRect(hwnd, &r)) n.Extents = r;
        n.Toolkit = form.ClassName();
        n.ComponentName = form.Name();
        // The menu bar first, then the controls.
        if (TMainMenu* menu = form.Menu(); menu && menus_) MenuBar(n.Id, *menu, hwnd);
        Controls(n.Id, form);
        // Must come after Controls, since it looks through the children just added. The first
        // label directly on the form gives the description; labels inside panels are not searched.
        // ControlChanged reads the whole form again for an alert because of this copy.
        if (role == AccessibleRole::Alert) {
            for (const std::uint32_t c : n.Children) {
                const AccessibleNode& child = *tree_.Find(c);
                if (child.Role == AccessibleRole::Label) {
                    n.Description = child.Name;
                    break;
                }
            }
        }
        return n.Id;
    }

    std::uint32_t MenuBar(std::uint32_t parent, TMainMenu& menu, HWND hwnd) {
        const MenuLayout* layout = menus_ ? menus_->BarLayout(hwnd) : nullptr;
        // A window without a bar layout gets no menu bar node, and the caller gets
        // kNoAccessibleNode.
        if (!layout) return kNoAccessibleNode;
        AccessibleNode& bar = add(parent, AccessibleKind::MenuBar, &menu, AccessibleRole::MenuBar);
        bar.Window = hwnd;
        bar.States = asEnabled | asSensitive | asShowing | asVisible;
        TRect all{};
        // The first rectangle replaces the empty start value, so the point 0,0 is not drawn into
        // the union by mistake.
        for (const MenuSlot& s : layout->slots) all = all.IsEmpty() ? s.rect : UnionRect(all, s.rect);
        const TRect first = menus_->BarItemScreenRect(hwnd, 0);
        // The slots' rectangles are in the layout's own coordinates. The first slot, known in both
        // systems, gives the offset to the screen: with slot 0 at 5,0 in the layout and at 105,50
        // on the screen, a union that starts at 5,0 is moved to 105,50 with its size unchanged.
        if (!layout->slots.empty())
            bar.Extents = Bounds(first.Left - layout->slots[0].rect.Left + all.Left, first.Top - layout->slots[0].rect.Top + all.Top,
                                 all.Width(), all.Height());
        for (int slot = 0; slot < static_cast<int>(layout->slots.size()); ++slot) {
            TMenuItem* item = layout->slots[static_cast<std::size_t>(slot)].item;
            const bool sub = HasSubItems(item);
            AccessibleNode& n = add(bar.Id, AccessibleKind::BarItem, item, sub ? AccessibleRole::Menu : AccessibleRole::MenuItem);
            n.Window = hwnd;
            n.Slot = slot;
            // fillItem assigns the states as a whole, so the states that follow the tracking must
            // be added after it.
            fillItem(n, *item, true);
            n.Extents = menus_->BarItemScreenRect(hwnd, slot);
            n.States |= BarItemStates(menus_, hwnd, slot, item);
            // The open drop-down is level 0. With a bar being tracked, Level makes no node of its
            // own and hangs the items right under this one.
            if (n.States & asExpanded) Level(n.Id, 0);
        }
        return bar.Id;
    }

    // The states of bar item Slot that follow the tracking: selected, and expanded while its
    // drop-down is open.
    static AccessibleStates BarItemStates(MenuSystem* menus, HWND hwnd, int slot, const TMenuItem* item) {
        AccessibleStates s = 0;
        if (!menus) return s;
        if (slot == menus->BarSelected(hwnd)) s |= asSelected;
        // Three things must agree: the tracked bar is this window's, a level is open, and level 0
        // was opened from this very item. The bars of other forms therefore stay collapsed.
        if (menus->TrackingBarForm() == hwnd && menus->LevelCount() > 0 && menus->Level(0).parent == item) s |= asExpanded;
        return s;
    }

    // Open level Index. The first level of a popup menu is a node of its own (a popup menu) with
    // the items; the items of a drop-down or a submenu hang under the item they open from, as in
    // the toolkits, whose item with a submenu is the menu (a reader would name the menu twice).
    // Returns the popup menu's node, else Parent. Without Items a popup menu's node is made
    // alone (its items are added later by Items).
    std::uint32_t Level(std::uint32_t parent, int index, bool items = true) {
        // Items and Level call each other, one step deeper each time, so one call for level 0
        // brings in the whole chain of open submenus. A level without a parent item or a layout
        // adds nothing.
        const MenuLevelInfo level = menus_->Level(index);
        if (!level.parent || !level.layout) return kNoAccessibleNode;
        std::uint32_t holder = parent;
        if (index == 0 && !menus_->TrackingBarForm()) {
            // The extra number 1 is part of the node's id. LevelOpened, MenuItemsChanged and
            // itemsHolder look the popup menu up with the same 1 and would miss it with another.
            AccessibleNode& n = add(parent, AccessibleKind::Level, level.parent, AccessibleRole::PopupMenu, 1);
            n.Level = index;
            n.Window = level.window;
            n.States = asEnabled | asSensitive | asShowing | asVisible;
            if (TMenu* menu = level.parent->GetParentMenu()) n.Name = menu->Name();
            TRect r{};
            if (GetWindowRect(level.window, &r)) n.Extents = r;
            holder = n.Id;
            // LevelOpened stops here for a popup menu, and complete calls Items for the same node
            // later.
            if (!items) return holder;
        }
        Items(holder, index);
        return holder;
    }

    // The items of open level Index under Holder (and the levels open from them).
    void Items(std::uint32_t holder, int index) {
        const MenuLevelInfo level = menus_->Level(index);
        if (!level.parent || !level.layout) return;
        // At most one item of a level has the next level open, and it is recognised by being that
        // level's parent. On the last open level nextParent is null and no item matches.
        const bool next = index + 1 < menus_->LevelCount();
        const TMenuItem* nextParent = next ? menus_->Level(index + 1).parent : nullptr;
        for (int slot = 0; slot < static_cast<int>(level.layout->slots.size()); ++slot) {
            TMenuItem* item = level.layout->slots[static_cast<std::size_t>(slot)].item;
            const bool sub = HasSubItems(item);
            // The role is a first guess: fillItem may still turn a plain item into a separator, a
            // check item or a radio item.
            AccessibleNode& i = add(holder, AccessibleKind::LevelItem, item, sub ? AccessibleRole::Menu : AccessibleRole::MenuItem);
            i.Level = index;
            i.Slot = slot;
            fillItem(i, *item, false);
            i.Extents = menus_->OpenItemScreenRect(index, slot);
            // The selected state is added after fillItem, which overwrites the states. A separator
            // is not marked as selected even when the menu's selection stands on its slot.
            if (slot == level.selected && i.Role != AccessibleRole::Separator) i.States |= asSelected;
            if (item == nextParent && sub) {
                i.States |= asExpanded;
                Level(i.Id, index + 1);
            }
        }
    }

    std::uint32_t Control(std::uint32_t parent, TControl& c) {
        AccessibleRole role = AccessibleRole::Filler;
        // The first match wins, so the general test for TWinControl must stay last: it makes any
        // other windowed control a panel. What matches nothing remains a filler.
        if (Is<TButton>(&c)) role = AccessibleRole::PushButton;
        else if (Is<TCheckBox>(&c)) role = AccessibleRole::CheckBox;
        else if (Is<TLabel>(&c)) role = AccessibleRole::Label;
        else if (Is<TEdit>(&c)) role = AccessibleRole::Text;
        else if (Is<TListBox>(&c)) role = AccessibleRole::List;
        else if (Is<TPanel>(&c)) role = AccessibleRole::Panel;
        else if (Is<TImage>(&c)) role = AccessibleRole::Image;
        else if (Is<TWinControl>(&c)) role = AccessibleRole::Panel;
        AccessibleNode& n = add(parent, AccessibleKind::Control, &c, role);
        n.Toolkit = c.ClassName();
        n.ComponentName = c.Name();
        // An edit box gets no name here; what it holds goes into Text, so typing changes the text
        // and not the name.
        n.Name = role == AccessibleRole::Text ? "" : StripHotkey(c.Caption());
        n.Description = c.Hint();
        n.Extents = ControlExtents(c);
        n.States = 0;
        if (c.Showing()) n.States |= asShowing | asVisible;
        if (c.IsEnabled()) n.States |= asEnabled | asSensitive;
        auto* win = As<TWinControl>(&c);
        // Labels, panels and controls without a window can't take the focus. FocusHolder checks
        // this state before it reports a control.
        if (win && role != AccessibleRole::Panel && role != AccessibleRole::Label) n.States |= asFocusable;
        switch (role) {
        case AccessibleRole::PushButton:
            n.HasAction = true;
            // The binding has three parts divided by semicolons: the mnemonic, a middle part left
            // empty here, and the shortcut. A button "&OK" gives "<Alt>o;;", and one without a
            // marked key gives just ";;".
            n.KeyBinding = Mnemonic(c.Caption(), true, false) + ";;";
            break;
        case AccessibleRole::CheckBox:
            n.HasAction = true;
            n.KeyBinding = Mnemonic(c.Caption(), true, false) + ";;";
            n.States |= asCheckable;
            // The cast holds because this role is given to nothing but a TCheckBox above.
            if (static_cast<TCheckBox&>(c).Checked()) n.States |= asChecked;
            break;
        case AccessibleRole::Label:
            n.HasText = true;
            n.Text = n.Name;
            break;
        case AccessibleRole::Text: {
            auto& edit = static_cast<TEdit&>(c);
            n.HasText = true;
            n.Text = edit.Text();
            // SelStart is taken as a byte offset and clamped to the text, so a position past the
            // end can't make substr throw. The bytes before it are then counted as characters:
            // offset 3 in a text that begins with a two-byte letter and a one-byte letter gives
            // caret 2.
            n.Caret = CharacterCount(std::string_view(edit.Text()).substr(0, static_cast<std::size_t>(std::clamp(edit.SelStart(), 0, static_cast<int>(edit.Text().size())))));
            n.States |= asSingleLine;
            if (!edit.ReadOnly()) n.States |= asEditable;
            break;
        }
        case AccessibleRole::List: {
            auto& list = static_cast<TListBox&>(c);
            for (int i = 0; i < list.Count(); ++i) {
                // A row has no object of its own, so it carries the list box's address and is told
                // apart by its number, i + 1. Its id belongs to the position: when a row is
                // inserted, the rows below keep their ids and appear as changed names.
                AccessibleNode& item = add(n.Id, AccessibleKind::ListItem, &c, AccessibleRole::ListItem, i + 1);
                item.Name = list.Item(i);
                item.Slot = i;
                // The rows take their enabled and sensitive states from the list, and so follow it
                // when it is disabled.
                item.States = (n.States & (asEnabled | asSensitive)) | asSelectable;
                item.Extents = ListItemExtents(list, i);
                const TRect r = list.ItemRect(i);
                const TRect client = c.ClientRect();
                // A row that only touches the edge is out of view. With a client area from 0 to
                // 100 and rows 20 high, row 4 (80 to 100) is showing and row 5 (100 to 120) is
                // not.
                if (c.Showing() && r.Bottom > client.Top && r.Top < client.Bottom) item.States |= asShowing | asVisible;
                if (i == list.ItemIndex()) item.States |= asSelected;
            }
            // Returns before the child controls are read: a list's children are its rows.
            return n.Id;
        }
        default:
            break;
        }
        if (win) Controls(n.Id, *win);
        return n.Id;
    }

    // The corner comes from the control's client origin on the screen, the size from its full
    // width and height. Static, because CurrentExtents also uses it without a builder.
    static TRect ControlExtents(const TControl& c) {
        const TPoint origin = c.ClientToScreen({0, 0});
        return Bounds(origin.X, origin.Y, c.Width(), c.Height());
    }
    static TRect ListItemExtents(TListBox& list, int i) {
        const TRect r = list.ItemRect(i);
        const TPoint o = list.ClientToScreen({r.Left, r.Top});
        return Bounds(o.X, o.Y, r.Width(), r.Height());
    }

private:
    // References to nodes stay good while more are added (the nodes live in an unordered map).
    AccessibleNode& add(std::uint32_t parent, AccessibleKind kind, const void* object, AccessibleRole role, int extra = 0) {
        const std::uint32_t id = ids_.IdOf(kind, object, extra);
        AccessibleNode& n = tree_.nodes_[id];
        // Resets a node that already has this id, its list of children included. Adding the same
        // key twice would also list it twice under its parent, so replace detaches the old node
        // before it builds the new one.
        n = AccessibleNode{};
        n.Id = id;
        n.Kind = kind;
        n.Object = object;
        n.Role = role;
        n.Parent = parent;
        // The parent must be in the tree already, else at throws. The new child goes last; replace
        // moves it afterwards if it belongs elsewhere.
        if (parent != kNoAccessibleNode) tree_.nodes_.at(parent).Children.push_back(id);
        return n;
    }

    void fillItem(AccessibleNode& n, TMenuItem& item, bool onBar) {
        n.Toolkit = item.ClassName();
        n.ComponentName = item.Name();
        // A separator is finished here: it has no action, no key binding and can't be selected,
        // and its name comes from the hint.
        if (item.IsLine()) {
            n.Role = AccessibleRole::Separator;
            n.Name = item.Hint();
            n.States = asShowing | asVisible;
            return;
        }
        n.Name = StripHotkey(item.Caption());
        n.Description = item.Hint();
        n.HasAction = true;
        // On the bar the mnemonic goes with Alt, inside an open menu without it. "&Open" with
        // Ctrl+O in a drop-down gives "o;;<Control>O", and "&File" on the bar gives "<Alt>f;;".
        n.KeyBinding = Mnemonic(item.Caption(), onBar) + ";;" + KeyBindingOf(item.ShortCut());
        // An item with visible sub-items stays a menu whatever its check settings are. For the
        // rest, radio is tested before check, so a checked radio item is a radio item.
        if (n.Role == AccessibleRole::MenuItem) {
            if (item.RadioItem()) n.Role = AccessibleRole::RadioMenuItem;
            else if (item.Checked() || item.AutoCheck()) n.Role = AccessibleRole::CheckMenuItem;
        }
        // Assigns and does not add, so callers must set selected and expanded after the call.
        n.States = asShowing | asVisible | asFocusable | asSelectable;
        if (item.Enabled()) n.States |= asEnabled | asSensitive;
        if (n.Role == AccessibleRole::CheckMenuItem || n.Role == AccessibleRole::RadioMenuItem) n.States |= asCheckable;
        if (item.Checked()) n.States |= asChecked;
        if (n.Role == AccessibleRole::Menu) n.States |= asExpandable;
    }

    void Controls(std::uint32_t parent, TWinControl& owner) {
        for (int i = 0; i < owner.ControlCount(); ++i) {
            TControl* c = owner.Controls(i);
            // Visible decides whether a control is in the tree at all; a hidden one is left out
            // with everything inside it. Whether it really shows on the screen is a state that
            // Control sets from Showing.
            if (c && c->Visible()) Control(parent, *c);
        }
    }

    AccessibleTree& tree_;
    AccessibleIds& ids_;
    MenuSystem* menus_ = nullptr;
};

AccessibleTree AccessibleTree::Snapshot(AccessibleIds& ids) {
    AccessibleTree tree;
    AccessibleTreeBuilder(tree, ids).Build();
    return tree;
}

const AccessibleNode* AccessibleTree::Find(std::uint32_t id) const {
    auto it = nodes_.find(id);
    return it == nodes_.end() ? nullptr : &it->second;
}

// Each node comes before its children, and the children in their order. Ids without a node are
// skipped.
std::vector<const AccessibleNode*> AccessibleTree::DepthFirst() const {
    std::vector<const AccessibleNode*> out;
    out.reserve(nodes_.size());
    std::vector<std::uint32_t> stack{0};
    while (!stack.empty()) {
        const AccessibleNode* n = Find(stack.back());
        stack.pop_back();
        if (!n) continue;
        out.push_back(n);
        // The children are pushed in reverse, so the first one is on top of the stack and is
        // visited next.
        stack.insert(stack.end(), n->Children.rbegin(), n->Children.rend());
    }
    return out;
}

// If several nodes match, the first in depth-first order wins.
const AccessibleNode* AccessibleTree::Find(AccessibleRole role, std::string_view name) const {
    for (const AccessibleNode* n : DepthFirst())
        if (n->Role == role && n->Name == name) return n;
    return nullptr;
}

const AccessibleNode& AccessibleTree::Child(const AccessibleNode& node, int index) const {
    if (index < 0 || index >= static_cast<int>(node.Children.size()))
        throw EInvalidOperation("The node has no child " + std::to_string(index));
    return nodes_.at(node.Children[static_cast<std::size_t>(index)]);
}

// Gives -1 for the application, which has no parent, and for a node its parent does not list.
int AccessibleTree::IndexInParent(const AccessibleNode& node) const {
    const AccessibleNode* parent = Find(node.Parent);
    if (!parent) return -1;
    const auto it = std::find(parent->Children.begin(), parent->Children.end(), node.Id);
    return it == parent->Children.end() ? -1 : static_cast<int>(it - parent->Children.begin());
}

const AccessibleNode* AccessibleTree::NodeAt(const AccessibleNode& node, TPoint screen) const {
    // Later children lie on top (an open menu over its form): look at them first.
    for (auto it = node.Children.rbegin(); it != node.Children.rend(); ++it) {
        const AccessibleNode* child = Find(*it);
        // A child that is not showing hides its whole subtree from the search.
        if (!child || !(child->States & asShowing)) continue;
        // The children are searched before this node's own rectangle is tested, and even if the
        // point lies outside it. An open drop-down hangs under its bar item but lies beyond the
        // item's extents, and would not be found otherwise.
        if (const AccessibleNode* deeper = NodeAt(*child, screen)) return deeper;
    }
    // The application has no place on the screen of its own, so a point that hits nothing gives
    // null.
    if (node.Kind != AccessibleKind::Application && node.Extents.Contains(screen)) return &node;
    return nullptr;
}

// ---- Events ----

namespace {

bool IsWindowRole(AccessibleRole r) { return r == AccessibleRole::Frame || r == AccessibleRole::Dialog || r == AccessibleRole::Alert; }
// Whether N comes and goes with a menu opening and closing, so its showing is told: a popup
// menu, and the items hung under the item they open from.
bool ShowsWithMenu(const AccessibleNode& n, const AccessibleNode& parent) {
    // The items of a popup menu are not covered, since their parent is the popup's own node: the
    // popup's showing is told once and stands for them.
    return n.Kind == AccessibleKind::Level ||
           (n.Kind == AccessibleKind::LevelItem && (parent.Kind == AccessibleKind::BarItem || parent.Kind == AccessibleKind::LevelItem));
}

// The states whose changes are told as state-changed events (focused is told with the focus).
constexpr AccessibleState kToldStates[] = {asShowing, asSelected, asChecked, asEnabled, asSensitive, asExpanded};

// The events of a node that is in both trees: its name, its states, the activation of a window.
void ChangesOf(const AccessibleNode& old, const AccessibleNode& n, std::vector<AccessibleEvent>& changed) {
    // Both arguments have the same id. The event carries the new name, not the old one.
    if (old.Name != n.Name) {
        AccessibleEvent e{AccessibleEvent::Type::NameChanged, n.Id, n.Role};
        e.Name = n.Name;
        changed.push_back(e);
    }
    const AccessibleStates diff = old.States ^ n.States;
    // A change in the focus alone ends here; Diff and Settle tell it as events of their own.
    if (!(diff & ~asFocused)) return;
    // Changes in other states, such as visible or editable, are taken over in the tree without an
    // event.
    for (const AccessibleState s : kToldStates)
        if (diff & s) changed.push_back({AccessibleEvent::Type::StateChanged, n.Id, n.Role, std::string(AccessibleStateName(s)), (n.States & s) != 0});
    if (IsWindowRole(n.Role) && (diff & asActive))
        changed.push_back({(n.States & asActive) ? AccessibleEvent::Type::WindowActivate : AccessibleEvent::Type::WindowDeactivate, n.Id, n.Role});
}

// The event comes from the parent. The child is named by its id and by its place, which for a
// removed child is the place it had.
AccessibleEvent ChildEvent(AccessibleEvent::Type type, const AccessibleNode& parent, std::uint32_t child, int index) {
    AccessibleEvent e{type, parent.Id, parent.Role};
    e.Child = child;
    e.Index = index;
    return e;
}

} // namespace

// This tree is the later one. The first walk compares its nodes with the earlier tree, the second
// finds the nodes that are gone. The events are gathered in six lists, so their order does not
// depend on where a node lies in the tree.
std::vector<AccessibleEvent> AccessibleTree::Diff(const AccessibleTree& before) const {
    std::vector<AccessibleEvent> made, added, changed, focus, removed, destroyed;
    for (const AccessibleNode* np : DepthFirst()) {
        const AccessibleNode& n = *np;
        const AccessibleNode* old = before.Find(n.Id);
        if (!old) {
            if (IsWindowRole(n.Role)) made.push_back({AccessibleEvent::Type::WindowCreate, n.Id, n.Role});
            // Only the top of a new subtree is announced.
            if (const AccessibleNode* parent = Find(n.Parent); parent && before.Find(parent->Id)) {
                added.push_back(ChildEvent(AccessibleEvent::Type::ChildAdded, *parent, n.Id, IndexInParent(n)));
                if (ShowsWithMenu(n, *parent)) changed.push_back({AccessibleEvent::Type::StateChanged, n.Id, n.Role, "showing", true});
            }
            if (n.States & asFocused) {
                focus.push_back({AccessibleEvent::Type::StateChanged, n.Id, n.Role, "focused", true});
                focus.push_back({AccessibleEvent::Type::Focus, n.Id, n.Role});
            }
            // An active window that is new gets its activation here, since ChangesOf runs only for
            // nodes in both trees. It goes into the same list right after the creation.
            if (IsWindowRole(n.Role) && (n.States & asActive)) made.push_back({AccessibleEvent::Type::WindowActivate, n.Id, n.Role});
            continue;
        }
        ChangesOf(*old, n, changed);
        if ((old->States ^ n.States) & asFocused) {
            // The focus that leaves first, then the one that comes.
            if (n.States & asFocused) {
                focus.push_back({AccessibleEvent::Type::StateChanged, n.Id, n.Role, "focused", true});
                focus.push_back({AccessibleEvent::Type::Focus, n.Id, n.Role});
            } else {
                // Put at the front because the walk may meet the node that gains the focus before
                // the one that loses it.
                focus.insert(focus.begin(), {AccessibleEvent::Type::StateChanged, n.Id, n.Role, "focused", false});
            }
        }
    }
    for (const AccessibleNode* op : before.DepthFirst()) {
        const AccessibleNode& o = *op;
        if (Find(o.Id)) continue;
        // If the parent is gone as well, the removal told for the topmost lost node covers this
        // one. The place is looked up in the earlier tree, as the later one no longer has it.
        if (const AccessibleNode* parent = before.Find(o.Parent); parent && Find(parent->Id)) {
            if (ShowsWithMenu(o, *parent)) removed.push_back({AccessibleEvent::Type::StateChanged, o.Id, o.Role, "showing", false});
            removed.push_back(ChildEvent(AccessibleEvent::Type::ChildRemoved, *parent, o.Id, before.IndexInParent(o)));
        }
        if (IsWindowRole(o.Role)) destroyed.push_back({AccessibleEvent::Type::WindowDestroy, o.Id, o.Role});
    }
    std::vector<AccessibleEvent> out;
    // What comes is told before what goes, and a window's destruction comes after all the rest.
    // TakeEvents delivers its lists in the same order.
    for (auto* list : {&made, &added, &changed, &focus, &removed, &destroyed}) out.insert(out.end(), list->begin(), list->end());
    return out;
}

// ---- Actions ----

namespace {

// Whether the node's object is still what the snapshot saw.
bool StillThere(const AccessibleNode& n) {
    // Compares addresses and does not read the object, so it may be asked about an item that was
    // freed. It answers for menu items; the other kinds get false, and controls are looked up by
    // LiveControl.
    MenuSystem* menus = MenuSystem::Instance();
    switch (n.Kind) {
    case AccessibleKind::LevelItem: {
        // The menu may have closed since the snapshot, or another may be open at the same level,
        // so both the level's number and the item in the slot are checked.
        if (!menus || n.Level >= menus->LevelCount()) return false;
        const MenuLevelInfo level = menus->Level(n.Level);
        return level.layout && n.Slot < static_cast<int>(level.layout->slots.size()) &&
               level.layout->slots[static_cast<std::size_t>(n.Slot)].item == n.Object;
    }
    case AccessibleKind::BarItem: {
        if (!menus || !IsWindow(n.Window)) return false;
        const MenuLayout* layout = menus->BarLayout(n.Window);
        return layout && n.Slot < static_cast<int>(layout->slots.size()) &&
               layout->slots[static_cast<std::size_t>(n.Slot)].item == n.Object;
    }
    default:
        return false;
    }
}

// The control of a node, looked up again among the live forms so a stale pointer is never used.
TControl* LiveControl(const AccessibleNode& n) {
    Desktop* desktop = Desktop::Current();
    if (!desktop || (n.Kind != AccessibleKind::Control && n.Kind != AccessibleKind::ListItem)) return nullptr;
    std::vector<TWinControl*> stack;
    for (const HWND hwnd : desktop->TopLevelWindows())
        if (auto* form = As<TForm>(FindControl(hwnd))) stack.push_back(form);
    while (!stack.empty()) {
        TWinControl* w = stack.back();
        stack.pop_back();
        for (int i = 0; i < w->ControlCount(); ++i) {
            TControl* c = w->Controls(i);
            // Only the address in the node is compared; the pointer returned comes from the live
            // form. For a list item the object is its list box, so the list box is returned. Forms
            // themselves are not matched.
            if (c == n.Object) return c;
            if (auto* cw = As<TWinControl>(c)) stack.push_back(cw);
        }
    }
    return nullptr;
}

void ClickAt(const TRect& r) {
    // Clicks the middle: a rectangle at 100,50 that is 40 wide and 20 high is clicked at 120,60.
    // An empty rectangle gets no click, as there is nothing to hit.
    if (Desktop* d = Desktop::Current(); d && !r.IsEmpty()) d->Click(r.Left + r.Width() / 2, r.Top + r.Height() / 2);
}

} // namespace

bool DoAccessibleAction(const AccessibleTree& tree, std::uint32_t id) {
    const AccessibleNode* n = tree.Find(id);
    if (!n || !n->HasAction) return false;
    switch (n->Kind) {
    case AccessibleKind::LevelItem:
    case AccessibleKind::BarItem: {
        // The rectangle is asked for by level and slot, so without this check the click could land
        // on another item that has taken the slot.
        if (!StillThere(*n)) return false;
        MenuSystem* menus = MenuSystem::Instance();
        // A menu item is set off by a real click, so the menu goes through its usual steps. The
        // place is read now and not taken from the node, because the window may have moved.
        ClickAt(n->Kind == AccessibleKind::LevelItem ? menus->OpenItemScreenRect(n->Level, n->Slot)
                                                     : menus->BarItemScreenRect(n->Window, n->Slot));
        return true;
    }
    case AccessibleKind::Control: {
        TControl* c = LiveControl(*n);
        if (!c || !c->IsEnabled()) return false;
        // A check box is switched by setting its opposite value; the other controls get a Click.
        if (auto* box = As<TCheckBox>(c)) box->SetChecked(!box->Checked());
        else c->Click();
        return true;
    }
    default:
        return false;
    }
}

bool GrabAccessibleFocus(const AccessibleTree& tree, std::uint32_t id) {
    const AccessibleNode* n = tree.Find(id);
    if (!n) return false;
    // LiveControl gives null for forms and menu items, so they can't take the focus this way. A
    // list item hands it to its list box.
    auto* w = As<TWinControl>(LiveControl(*n));
    if (!w || !w->CanFocus()) return false;
    w->SetFocus();
    return true;
}


// ---- The live model ----

AccessibleModel::AccessibleModel() { tree_.nodes_[0] = AccessibleNode{}; }

// Starts over without telling anything: the tree is read anew and all waiting events are dropped.
// Resync is the way to read everything and still report what changed.
void AccessibleModel::Rebuild() {
    AccessibleTreeBuilder builder(tree_, ids_);
    builder.Build();
    // Build has marked the holder in the tree; its id is kept as well, because replace and Settle
    // compare with focus_.
    focus_ = builder.FocusHolder();
    made_.clear();
    added_.clear();
    changed_.clear();
    removed_.clear();
    destroyed_.clear();
    focusEvents_.clear();
    fresh_.clear();
    lazy_.clear();
    // While stale_ is set the notifications leave the tree alone, so it is cleared once the tree
    // agrees with the live objects again.
    stale_ = false;
    unsettled_ = framesUnsettled_ = false;
}

void AccessibleModel::Resync() {
    AccessibleTree next;
    AccessibleTreeBuilder builder(next, ids_);
    builder.Build();
    const std::vector<AccessibleEvent> events = next.Diff(tree_);
    // All of them go into one list, whatever their type, and so keep the order Diff gave them.
    changed_.insert(changed_.end(), events.begin(), events.end());
    tree_ = std::move(next);
    focus_ = builder.FocusHolder();
    // The new tree was built with the popup's items in it, so nothing is left to be made later.
    lazy_.clear();
    stale_ = false;
    framesUnsettled_ = true;
}

// Makes a popup menu's missing items first, so a reader does not see the popup without its
// children.
const AccessibleTree& AccessibleModel::Tree() {
    complete();
    return tree_;
}

void AccessibleModel::complete() {
    if (lazy_.empty()) return;
    MenuSystem* menus = MenuSystem::Instance();
    // The list is taken out and emptied first, so each popup is handled once, also when it is
    // skipped below.
    const std::vector<LazyPopup> now = std::move(lazy_);
    lazy_.clear();
    for (const LazyPopup& popup : now) {
        const auto it = tree_.nodes_.find(popup.id);
        if (it == tree_.nodes_.end() || !it->second.Children.empty() || !menus) continue;
        const AccessibleNode& n = it->second;
        // The menu may have closed, or another popup may be open at that level. Its items must not
        // be hung under the old node.
        if (n.Level >= menus->LevelCount() || menus->Level(n.Level).parent != n.Object) continue;
        // These items go into neither added_ nor fresh_: nobody is told that they came, but later
        // changes to them are told.
        AccessibleTreeBuilder(tree_, ids_).Items(popup.id, n.Level);
        // As they were when the menu opened: a selection that moved since is told by the
        // notification that has them made.
        for (const std::uint32_t c : tree_.nodes_.at(popup.id).Children) {
            AccessibleNode& item = tree_.nodes_.at(c);
            const bool selected = item.Slot == popup.selected && item.Role != AccessibleRole::Separator;
            // Items has read the selection as it is now, and this puts back the one recorded at
            // the opening. If it was -1 then and is 2 now, SelectionChanged still finds a
            // difference at slot 2 and tells it.
            item.States = selected ? item.States | asSelected : item.States & ~asSelected;
            if (item.Id == focus_) item.States |= asFocused;
        }
    }
}

// Takes a subtree out of the tree without any event and hands its nodes over, parents before
// children. replace needs them to compare with what is built in their place.
void AccessibleModel::detach(std::uint32_t id, std::vector<AccessibleNode>& into) {
    auto& nodes = tree_.nodes_;
    const auto it = nodes.find(id);
    if (it == nodes.end()) return;
    if (auto parent = nodes.find(it->second.Parent); parent != nodes.end()) std::erase(parent->second.Children, id);
    std::vector<std::uint32_t> stack{id};
    while (!stack.empty()) {
        auto node = nodes.find(stack.back());
        stack.pop_back();
        if (node == nodes.end()) continue;
        // The children are copied to the stack before the node is moved away, as the move may
        // leave its list empty.
        stack.insert(stack.end(), node->second.Children.rbegin(), node->second.Children.rend());
        into.push_back(std::move(node->second));
        nodes.erase(node);
    }
}

// Swaps one subtree for a newly built one and tells the difference: the old nodes are taken out,
// build adds the new ones as the parent's last child, and old and new are matched by id. A build
// that returns kNoAccessibleNode means the thing is gone, and all that was there is told as
// removed.
template <class Build>
void AccessibleModel::replace(std::uint32_t parent, std::uint32_t old, int index, Build build) {
    if (!tree_.Find(parent)) return;
    std::vector<AccessibleNode> before;
    // index counts only if there was no old node; otherwise the old place is used. With -1 the new
    // node stays last.
    int at = index;
    if (const AccessibleNode* o = tree_.Find(old)) {
        at = tree_.IndexInParent(*o);
        detach(old, before);
    }
    std::unordered_map<std::uint32_t, const AccessibleNode*> was;
    // The pointers lead into before, which must not grow from here on.
    for (const AccessibleNode& o : before) was[o.Id] = &o;
    const std::uint32_t fresh = build();
    if (const AccessibleNode* n = tree_.Find(fresh)) {
        // Into the place it had, or the one asked for.
        auto& siblings = tree_.nodes_.at(parent).Children;
        // An old node at place 1 of 4 leaves 3 siblings. The new one comes in at place 3 and is
        // moved back to 1. If place 3 was its own, it already stands there.
        if (at >= 0 && at < static_cast<int>(siblings.size()) - 1) {
            siblings.pop_back();
            siblings.insert(siblings.begin() + at, fresh);
        }
        std::vector<std::uint32_t> stack{n->Id};
        while (!stack.empty()) {
            AccessibleNode& m = tree_.nodes_.at(stack.back());
            stack.pop_back();
            stack.insert(stack.end(), m.Children.rbegin(), m.Children.rend());
            // The new nodes come without the focus mark. It is put back so that replacing the
            // focused node does not look like a loss of focus.
            if (m.Id == focus_) m.States |= asFocused;
            const auto o = was.find(m.Id);
            // A node that was there before gets events for its differences alone, so redrawing a
            // form with one changed label tells one changed name.
            if (o != was.end()) {
                ChangesOf(*o->second, m, changed_);
                continue;
            }
            // Remembered until the next TakeEvents, so setStates does not report changes to a node
            // the reader is only now told about.
            fresh_.push_back(m.Id);
            if (IsWindowRole(m.Role)) made_.push_back({AccessibleEvent::Type::WindowCreate, m.Id, m.Role});
            // Only the top of a new subtree is announced.
            if (m.Parent == parent || was.count(m.Parent)) {
                const AccessibleNode& up = tree_.nodes_.at(m.Parent);
                added_.push_back(ChildEvent(AccessibleEvent::Type::ChildAdded, up, m.Id, tree_.IndexInParent(m)));
                if (ShowsWithMenu(m, up)) changed_.push_back({AccessibleEvent::Type::StateChanged, m.Id, m.Role, "showing", true});
            }
            if (IsWindowRole(m.Role) && (m.States & asActive)) made_.push_back({AccessibleEvent::Type::WindowActivate, m.Id, m.Role});
        }
    }
    for (const AccessibleNode& o : before) {
        // Built again with the same id, so it did not go away.
        if (tree_.Find(o.Id)) continue;
        const AccessibleNode* parentNow = tree_.Find(o.Parent);
        if (parentNow) {
            // For the replaced node itself the parent is not among the old nodes, so its former
            // place at is used. For nodes further down the place is looked up in the old parent's
            // list.
            int oldIndex = at;
            if (const auto p = was.find(o.Parent); p != was.end()) {
                const auto& siblings = p->second->Children;
                oldIndex = static_cast<int>(std::find(siblings.begin(), siblings.end(), o.Id) - siblings.begin());
            }
            const auto before = was.find(o.Parent);
            if (ShowsWithMenu(o, before != was.end() ? *before->second : *parentNow))
                removed_.push_back({AccessibleEvent::Type::StateChanged, o.Id, o.Role, "showing", false});
            removed_.push_back(ChildEvent(AccessibleEvent::Type::ChildRemoved, *parentNow, o.Id, oldIndex));
        }
        if (IsWindowRole(o.Role)) destroyed_.push_back({AccessibleEvent::Type::WindowDestroy, o.Id, o.Role});
    }
    // The focus may have been on something that is gone now or has just appeared. Settle finds
    // that out.
    unsettled_ = true;
}

// Takes a subtree away for good and tells it as one removal, unlike replace, which compares. Does
// nothing if the id has no node.
void AccessibleModel::remove(std::uint32_t id) {
    auto& nodes = tree_.nodes_;
    const auto it = nodes.find(id);
    if (it == nodes.end()) return;
    const AccessibleNode& n = it->second;
    if (auto parent = nodes.find(n.Parent); parent != nodes.end()) {
        auto& siblings = parent->second.Children;
        const auto at = std::find(siblings.begin(), siblings.end(), id);
        if (ShowsWithMenu(n, parent->second)) removed_.push_back({AccessibleEvent::Type::StateChanged, id, n.Role, "showing", false});
        // The place is worked out before the id is erased from the siblings, since the event must
        // carry the place the child had.
        removed_.push_back(ChildEvent(AccessibleEvent::Type::ChildRemoved, parent->second, id, static_cast<int>(at - siblings.begin())));
        if (at != siblings.end()) siblings.erase(at);
    }
    // Below the top nothing is told but windows going.
    std::vector<std::uint32_t> stack{id};
    while (!stack.empty()) {
        auto node = nodes.find(stack.back());
        stack.pop_back();
        if (node == nodes.end()) continue;
        stack.insert(stack.end(), node->second.Children.begin(), node->second.Children.end());
        if (IsWindowRole(node->second.Role)) destroyed_.push_back({AccessibleEvent::Type::WindowDestroy, node->first, node->second.Role});
        nodes.erase(node);
    }
    unsettled_ = true;
}

void AccessibleModel::setStates(AccessibleNode& n, AccessibleStates states) {
    // The focus bit stays as it is whatever the caller passes, because Settle alone moves the
    // focus and tells it.
    states = (states & ~asFocused) | (n.States & asFocused);
    if (states == n.States) return;
    // The reader has not been given this node's arrival yet and will find the new states when it
    // reads the node, so no event is added.
    if (std::find(fresh_.begin(), fresh_.end(), n.Id) != fresh_.end()) {
        n.States = states;
        return;
    }
    // A copy, since the node is changed in place and ChangesOf needs both versions.
    const AccessibleNode old = n;
    n.States = states;
    ChangesOf(old, n, changed_);
}

// Counts the frames with a smaller id, which keeps the order Build makes. With frames 3 and 9
// present, a form with id 5 goes to place 1. A popup menu is not counted and so stays behind the
// frames.
int AccessibleModel::frameIndexFor(std::uint32_t id) const {
    int index = 0;
    for (const std::uint32_t c : tree_.Root().Children) {
        const AccessibleNode* n = tree_.Find(c);
        if (n && n->Kind == AccessibleKind::Form && c < id) ++index;
    }
    return index;
}

// Serves showing, hiding and any other change of a form: replace finds out which it was by
// comparing the old frame with the new one.
void AccessibleModel::FormChanged(TForm* form) {
    if (stale_ || !form) return;
    framesUnsettled_ = true;
    const std::uint32_t id = ids_.IdOf(AccessibleKind::Form, form);
    const HWND hwnd = form->HandleAllocated() ? form->Handle() : 0;
    // The window must also still lead back to this form. If not, the form counts as hidden and its
    // frame is removed.
    const bool shown = hwnd && form->Showing() && FindControl(hwnd) == form;
    replace(0, id, frameIndexFor(id), [&] { return shown ? AccessibleTreeBuilder(tree_, ids_).Form(0, *form) : kNoAccessibleNode; });
}

void AccessibleModel::ControlChanged(TControl* control) {
    if (stale_ || !control) return;
    framesUnsettled_ = true;
    if (auto* form = As<TForm>(control)) return FormChanged(form);
    TForm* form = control->GetParentForm();
    TWinControl* parent = control->Parent();
    // A control that is not on a form has no place in the tree.
    if (!form || !parent) return;
    const AccessibleNode* frame = tree_.Find(ids_.IdOf(AccessibleKind::Form, form));
    if (!frame) return;  // not shown
    // A message box's description is its text.
    if (frame->Role == AccessibleRole::Alert) return FormChanged(form);
    const std::uint32_t parentId = parent == form ? frame->Id : ids_.IdOf(AccessibleKind::Control, parent);
    if (!tree_.Find(parentId)) return;  // in a hidden container
    const std::uint32_t id = ids_.IdOf(AccessibleKind::Control, control);
    const AccessibleNode* n = tree_.Find(id);
    // Neither in the tree nor visible: nothing has changed for a reader.
    if (!n && !control->Visible()) return;
    // A control that comes into sight takes its place among its siblings: its container is
    // read again.
    if (!n) return parent == form ? FormChanged(form) : ControlChanged(parent);
    // A control that was just hidden builds nothing, and replace tells its removal. The place -1
    // has no effect here, since the old node is known to exist.
    replace(parentId, id, -1, [&] { return control->Visible() ? AccessibleTreeBuilder(tree_, ids_).Control(parentId, *control) : kNoAccessibleNode; });
}

void AccessibleModel::ControlInserted(TControl* control) {
    if (stale_ || !control) return;
    framesUnsettled_ = true;
    // Moved: it may still hang where it was, if its leaving was not told.
    const std::uint32_t id = ids_.Find(AccessibleKind::Control, control);
    // The old node is taken out from under its former parent first. ControlChanged then finds no
    // node for the control and reads its new container.
    if (const AccessibleNode* n = tree_.Find(id); n && n->Kind == AccessibleKind::Control) remove(id);
    ControlChanged(control);
}

void AccessibleModel::ControlRemoved(const TControl* control, bool freed) {
    if (!control) return;
    if (!stale_) {
        framesUnsettled_ = true;
        // The object is never read here: while it is freed only its address is whole.
        std::uint32_t id = ids_.Find(AccessibleKind::Control, control);
        // The address may be that of a form, which has an id under another kind, so both are
        // tried.
        if (!tree_.Find(id)) id = ids_.Find(AccessibleKind::Form, control);
        if (const AccessibleNode* n = tree_.Find(id); n && id != 0) {
            // A reader that holds it is told it is defunct, as the toolkits do, before it goes.
            if (freed) removed_.push_back({AccessibleEvent::Type::StateChanged, id, n->Role, "defunct", true});
            // Marks where the events of this removal begin. The ones before it belong to earlier
            // changes and must stay in removed_.
            const std::size_t told = removed_.size();
            remove(id);
            // A control that moves is told to leave before it is told to come.
            if (!freed) {
                // added_ is delivered before removed_, so the leaving is moved there. The coming
                // that ControlInserted adds later then follows it.
                added_.insert(added_.end(), removed_.begin() + static_cast<std::ptrdiff_t>(told), removed_.end());
                removed_.resize(told);
            }
        }
    }
    // Done even when the tree is stale, because the address may soon belong to another object.
    if (freed) ids_.Forget(control);
}

void AccessibleModel::FocusChanged() {
    // The focus is not looked up yet. Settle compares once before the events are taken, so several
    // moves in between are told as one.
    if (!stale_) unsettled_ = framesUnsettled_ = true;
}

// The node an open level's items hang under: its popup menu node, or the item it opens from.
std::uint32_t AccessibleModel::itemsHolder(int level) {
    // The keys must be the ones Level and Items use when they add the nodes. The callers check
    // first that the menu system exists and that the level is open.
    MenuSystem* menus = MenuSystem::Instance();
    const MenuLevelInfo info = menus->Level(level);
    if (level > 0) return ids_.IdOf(AccessibleKind::LevelItem, info.parent);
    if (menus->TrackingBarForm()) return ids_.IdOf(AccessibleKind::BarItem, info.parent);
    return ids_.IdOf(AccessibleKind::Level, info.parent, 1);
}

void AccessibleModel::LevelOpened(int level) {
    MenuSystem* menus = MenuSystem::Instance();
    if (stale_ || !menus || level < 0 || level >= menus->LevelCount()) return;
    const MenuLevelInfo info = menus->Level(level);
    if (!info.parent) return;
    if (level == 0 && !menus->TrackingBarForm()) {
        // A popup menu: its node under the application, told as it comes; its items come with
        // it and are not told one by one, so they are made when something reads them.
        const std::uint32_t id = ids_.IdOf(AccessibleKind::Level, info.parent, 1);
        replace(0, id, -1, [&] { return AccessibleTreeBuilder(tree_, ids_).Level(0, level, false); });
        // The selection at the opening is kept for complete. An older entry is overwritten, so at
        // most one popup menu waits for its items.
        lazy_.assign(1, {id, info.selected});
        return;
    }
    // A submenu hangs under an item of the level before it, and in a popup menu that nobody has
    // read that item is not made yet.
    complete();
    const std::uint32_t parent = itemsHolder(level);
    // The item it opens from is not in the tree (a bar laid out since): read everything.
    if (!tree_.Find(parent)) return Resync();
    // The new items are added after whatever the parent holds, so this count is where the ones to
    // be told begin.
    const std::size_t before = tree_.nodes_.at(parent).Children.size();
    AccessibleTreeBuilder(tree_, ids_).Level(parent, level);
    AccessibleNode& item = tree_.nodes_.at(parent);
    for (std::size_t i = before; i < item.Children.size(); ++i) {
        AccessibleNode& child = tree_.nodes_.at(item.Children[i]);
        fresh_.push_back(child.Id);
        if (child.Id == focus_) child.States |= asFocused;
        added_.push_back(ChildEvent(AccessibleEvent::Type::ChildAdded, item, child.Id, static_cast<int>(i)));
        changed_.push_back({AccessibleEvent::Type::StateChanged, child.Id, child.Role, "showing", true});
    }
    // The items are told one by one above, and then the item they opened from is told as expanded.
    setStates(item, item.States | asExpanded);
    unsettled_ = true;
}

// Must be called while the level is still open: itemsHolder asks the menu system which item it
// hangs under, and a level past LevelCount is ignored.
void AccessibleModel::LevelClosing(int level) {
    MenuSystem* menus = MenuSystem::Instance();
    if (stale_ || !menus || level < 0 || level >= menus->LevelCount()) return;
    const std::uint32_t holder = itemsHolder(level);
    const AccessibleNode* n = tree_.Find(holder);
    if (!n) return;
    if (n->Kind == AccessibleKind::Level) {
        // A popup that closes unread must not be filled later.
        std::erase_if(lazy_, [&](const LazyPopup& p) { return p.id == holder; });
        return remove(holder);
    }
    // The items go, the last first, so each is told at the place it had.
    while (!tree_.nodes_.at(holder).Children.empty()) remove(tree_.nodes_.at(holder).Children.back());
    AccessibleNode& item = tree_.nodes_.at(holder);
    setStates(item, item.States & ~asExpanded);
}

void AccessibleModel::SelectionChanged(int level) {
    MenuSystem* menus = MenuSystem::Instance();
    if (stale_ || !menus) return;
    // The items must exist with their old selection before the new one is set, or the change could
    // not be told.
    complete();
    unsettled_ = true;
    // A negative level stands for the menu bar.
    if (level < 0) {
        // A bar's selection: the bars of the frames (the form that was tracked is let go already).
        for (const std::uint32_t f : tree_.Root().Children) {
            const AccessibleNode& frame = tree_.nodes_.at(f);
            if (frame.Kind != AccessibleKind::Form || frame.Children.empty()) continue;
            // Form adds the menu bar before the controls and MenuItemsChanged puts a new one at
            // place 0, so a frame's bar is its first child if it has one.
            const AccessibleNode& bar = tree_.nodes_.at(frame.Children.front());
            if (bar.Kind != AccessibleKind::MenuBar) continue;
            for (const std::uint32_t i : bar.Children) {
                AccessibleNode& item = tree_.nodes_.at(i);
                const AccessibleStates follow = AccessibleTreeBuilder::BarItemStates(menus, item.Window, item.Slot, static_cast<const TMenuItem*>(item.Object));
                // Only the selected state is taken over here. Expanded is left to LevelOpened and
                // LevelClosing, which change it together with the items.
                setStates(item, (item.States & ~asSelected) | (follow & asSelected));
            }
        }
        return;
    }
    if (level >= menus->LevelCount()) return;
    const MenuLevelInfo info = menus->Level(level);
    const AccessibleNode* holder = tree_.Find(itemsHolder(level));
    if (!holder) return;
    for (const std::uint32_t i : holder->Children) {
        AccessibleNode& item = tree_.nodes_.at(i);
        if (item.Kind != AccessibleKind::LevelItem || item.Level != level) continue;
        const bool selected = item.Slot == info.selected && item.Role != AccessibleRole::Separator;
        // Run for every item of the level, so the one that loses the selection is told as well as
        // the one that gains it. setStates leaves out those that stay the same.
        setStates(item, selected ? item.States | asSelected : item.States & ~asSelected);
    }
}

void AccessibleModel::MenuItemsChanged() {
    MenuSystem* menus = MenuSystem::Instance();
    if (stale_ || !menus) return;
    framesUnsettled_ = true;
    // The bars of the frames (with a drop-down open under one) and an open popup menu.
    const std::vector<std::uint32_t> frames = tree_.Root().Children;
    for (const std::uint32_t f : frames) {
        const AccessibleNode* frame = tree_.Find(f);
        // The form's pointer is used only after its window has been found to still lead to the
        // same object.
        if (!frame || frame->Kind != AccessibleKind::Form || !IsWindow(frame->Window) || FindControl(frame->Window) != frame->Object) continue;
        auto* form = static_cast<TForm*>(const_cast<void*>(frame->Object));
        const AccessibleNode* bar = frame->Children.empty() ? nullptr : tree_.Find(frame->Children.front());
        const std::uint32_t old = bar && bar->Kind == AccessibleKind::MenuBar ? bar->Id : kNoAccessibleNode;
        const HWND hwnd = frame->Window;
        // Place 0 matters for a form that had no bar before: the bar goes in front of the
        // controls. A form whose menu was taken away builds nothing, and its bar is told as
        // removed.
        replace(f, old, 0, [&] {
            TMainMenu* menu = form->Menu();
            return menu ? AccessibleTreeBuilder(tree_, ids_).MenuBar(f, *menu, hwnd) : kNoAccessibleNode;
        });
    }
    if (menus->IsTracking() && menus->LevelCount() > 0 && !menus->TrackingBarForm()) {
        // A popup menu whose items nobody read yet stays so: nothing of them is told.
        const std::uint32_t id = ids_.IdOf(AccessibleKind::Level, menus->Level(0).parent, 1);
        const bool unread = std::any_of(lazy_.begin(), lazy_.end(), [&](const LazyPopup& p) { return p.id == id; });
        // An unread popup is built again without items and keeps its entry in lazy_, so complete
        // can still fill it.
        replace(0, id, -1, [&] { return AccessibleTreeBuilder(tree_, ids_).Level(0, 0, !unread); });
    }
}

namespace {

// Whether an open menu level has a selected item.
bool AnItemSelected() {
    MenuSystem* menus = MenuSystem::Instance();
    if (!menus || !menus->IsTracking()) return false;
    for (int i = 0; i < menus->LevelCount(); ++i)
        if (menus->Level(i).selected >= 0) return true;
    return false;
}

} // namespace

// Does the work the notifications put off: it drops frames that are gone, sets the active one and
// moves the focus. It does nothing unless one of them has marked the model as unsettled.
void AccessibleModel::Settle() {
    if (stale_ || !unsettled_) return;
    unsettled_ = false;
    // Frames: gone without a word (a form freed while shown), and which one is active; menus
    // that open, close and move their selection change neither.
    const HWND active = GetActiveWindow();
    // A copy, because remove takes frames out of the root's list while the loop runs.
    std::vector<std::uint32_t> frames;
    if (framesUnsettled_) frames = tree_.Root().Children;
    framesUnsettled_ = false;
    for (const std::uint32_t f : frames) {
        AccessibleNode* frame = &tree_.nodes_.at(f);
        if (frame->Kind != AccessibleKind::Form) continue;
        auto* form = IsWindow(frame->Window) ? As<TForm>(FindControl(frame->Window)) : nullptr;
        // The address is compared as well, since the window may now belong to another form.
        if (!form || static_cast<const void*>(form) != frame->Object || !form->Showing()) {
            remove(f);
            continue;
        }
        setStates(*frame, frame->Window == active ? frame->States | asActive : frame->States & ~asActive);
    }
    // The focus: the one that leaves first, then the one that comes. A selected item of a popup
    // menu may hold it: its items are made.
    if (!lazy_.empty() && AnItemSelected()) complete();
    const std::uint32_t holder = AccessibleTreeBuilder(tree_, ids_).FocusHolder();
    if (holder == focus_) return;
    // If the node that had the focus is gone, no loss is told for it; its removal has been told
    // already.
    if (auto it = tree_.nodes_.find(focus_); it != tree_.nodes_.end()) {
        // The bit is changed directly, because setStates leaves the focus as it is.
        it->second.States &= ~asFocused;
        focusEvents_.push_back({AccessibleEvent::Type::StateChanged, it->second.Id, it->second.Role, "focused", false});
    }
    focus_ = holder;
    if (auto it = tree_.nodes_.find(holder); it != tree_.nodes_.end()) {
        it->second.States |= asFocused;
        focusEvents_.push_back({AccessibleEvent::Type::StateChanged, holder, it->second.Role, "focused", true});
        focusEvents_.push_back({AccessibleEvent::Type::Focus, holder, it->second.Role});
    }
}

bool AccessibleModel::HasEvents() const {
    // An unsettled model counts as having events, though Settle may then find that nothing has
    // changed and TakeEvents may return an empty list.
    return unsettled_ || !made_.empty() || !added_.empty() || !changed_.empty() || !focusEvents_.empty() || !removed_.empty() ||
           !destroyed_.empty();
}

std::vector<AccessibleEvent> AccessibleModel::TakeEvents() {
    // Comes first, since it may add to several of the lists below.
    Settle();
    // With this call the reader learns of the new nodes, so from now on their changes are told
    // like any others.
    fresh_.clear();
    std::vector<AccessibleEvent> out;
    // The same order as in Diff, so a reader gets events in one order whichever way they were
    // found.
    const auto lists = {&made_, &added_, &changed_, &focusEvents_, &removed_, &destroyed_};
    std::size_t count = 0;
    for (auto* list : lists) count += list->size();
    out.reserve(count);
    for (auto* list : lists) {
        out.insert(out.end(), std::make_move_iterator(list->begin()), std::make_move_iterator(list->end()));
        list->clear();
    }
    return out;
}

// Reads the place from the live object, because windows move and lists scroll without the node
// being updated. If the object can't be found any more, the extents stored in the node are
// returned.
TRect AccessibleModel::CurrentExtents(const AccessibleNode& n) const {
    MenuSystem* menus = MenuSystem::Instance();
    TRect r{};
    switch (n.Kind) {
    case AccessibleKind::Form:
        if (IsWindow(n.Window) && FindControl(n.Window) == n.Object && GetWindowRect(n.Window, &r)) return r;
        break;
    case AccessibleKind::Level:
        if (menus && n.Level < menus->LevelCount() && menus->Level(n.Level).parent == n.Object && GetWindowRect(menus->Level(n.Level).window, &r))
            return r;
        break;
    case AccessibleKind::LevelItem:
        // StillThere is false without a menu system, so menus is not null when it is used here.
        if (StillThere(n)) return menus->OpenItemScreenRect(n.Level, n.Slot);
        break;
    case AccessibleKind::BarItem:
        if (StillThere(n)) return menus->BarItemScreenRect(n.Window, n.Slot);
        break;
    case AccessibleKind::Control:
        if (const TControl* c = LiveControl(n)) return AccessibleTreeBuilder::ControlExtents(*c);
        break;
    case AccessibleKind::ListItem:
        // The list may have become shorter since the node was made, so the row's number is checked
        // against the present count.
        if (auto* list = As<TListBox>(LiveControl(n)); list && n.Slot < list->Count()) return AccessibleTreeBuilder::ListItemExtents(*list, n.Slot);
        break;
    default:
        break;
    }
    return n.Extents;
}

} // namespace vb
