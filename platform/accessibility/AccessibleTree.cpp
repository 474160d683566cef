// The accessible tree: a snapshot of the live forms, controls and menus, the events between two
// snapshots, and the actions a reader may take on a node.
#include "platform/accessibility/AccessibleTree.h"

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

namespace vb {

namespace {

constexpr std::array<std::string_view, 20> kRoleNames = {
    "application", "frame",     "dialog",    "alert", "menu bar", "menu",  "popup menu",
    "menu item",   "check menu item", "radio menu item", "separator", "push button", "check box",
    "label",       "text",      "list",      "list item", "panel", "image", "filler",
};

constexpr std::array<std::string_view, kAccessibleStateCount> kStateNames = {
    "enabled", "sensitive", "focusable", "focused", "selected", "showing", "visible", "checked", "checkable",
    "active",  "modal",     "expandable", "expanded", "editable", "single line", "selectable", "multi line",
};

// "Ctrl+Shift+O" as AT-SPI2 writes it: "<Control><Shift>O".
std::string KeyBindingOf(TShortCut shortCut) {
    if (shortCut == scNone) return "";
    const std::string text = ShortCutToText(shortCut);
    std::string out;
    std::string_view rest = text;
    for (;;) {
        const std::size_t plus = rest.find('+');
        if (plus == std::string_view::npos || plus + 1 >= rest.size()) break;
        const std::string_view mod = rest.substr(0, plus);
        if (mod == "Ctrl") out += "<Control>";
        else if (mod == "Shift") out += "<Shift>";
        else if (mod == "Alt") out += "<Alt>";
        else break;
        rest = rest.substr(plus + 1);
    }
    return out + std::string(rest);
}

// A menu's mnemonic: the character after &, or the first one of a caption without one, as the
// menus take it.
std::string Mnemonic(std::string_view caption, bool withAlt, bool firstWithout = true) {
    char key = GetHotkey(caption);
    if (!key && firstWithout) {
        const std::string plain = StripHotkey(caption);
        if (!plain.empty() && static_cast<unsigned char>(plain[0]) < 0x80 && plain[0] != ' ') key = plain[0];
    }
    if (!key) return "";
    const char lower = static_cast<char>(key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key);
    return (withAlt ? "<Alt>" : "") + std::string(1, lower);
}

int CharacterCount(std::string_view utf8) {
    int n = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

bool HasSubItems(const TMenuItem* item) {
    for (int i = 0; i < item->Count(); ++i)
        if (item->Items(i)->Visible()) return true;
    return false;
}

} // namespace

std::string_view AccessibleRoleName(AccessibleRole role) { return kRoleNames[static_cast<std::size_t>(role)]; }

std::string_view AccessibleStateName(AccessibleState state) {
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

std::uint32_t AccessibleIds::IdOf(AccessibleKind kind, const void* object, int extra) {
    if (kind == AccessibleKind::Application) return 0;
    auto [it, made] = ids_.try_emplace({static_cast<int>(kind), object, extra}, next_);
    if (made) ++next_;
    return it->second;
}

// ---- Taking a snapshot ----

class AccessibleTreeBuilder {
public:
    AccessibleTreeBuilder(AccessibleTree& tree, AccessibleIds& ids) : tree_(tree), ids_(ids) {}

    void Build() {
        AccessibleNode& app = add(-1, AccessibleKind::Application, nullptr, AccessibleRole::Application);
        TApplication* application = Application();
        app.Name = application ? application->DisplayTitle() : "";
        app.States = asEnabled | asSensitive | asShowing | asVisible;
        Desktop* desktop = Desktop::Current();
        if (!desktop) return;
        menus_ = MenuSystem::Instance();
        if (menus_ && menus_->IsTracking()) findMenuFocus();
        const HWND active = GetActiveWindow();
        for (const HWND hwnd : desktop->TopLevelWindows()) {
            auto* form = As<TForm>(FindControl(hwnd));
            if (!form || !form->Showing()) continue;
            addForm(*form, hwnd, hwnd == active);
        }
        // The open levels of a popup menu hang under the application.
        if (menus_ && menus_->IsTracking() && menus_->LevelCount() > 0 && !menus_->TrackingBarForm()) addLevel(0, 0);
    }

private:
    AccessibleNode& add(int parent, AccessibleKind kind, const void* object, AccessibleRole role, int extra = 0) {
        const int index = static_cast<int>(tree_.nodes_.size());
        AccessibleNode& n = tree_.nodes_.emplace_back();
        n.Id = ids_.IdOf(kind, object, extra);
        n.Kind = kind;
        n.Object = object;
        n.Role = role;
        n.Parent = parent;
        tree_.index_[n.Id] = index;
        if (parent >= 0) tree_.nodes_[static_cast<std::size_t>(parent)].Children.push_back(index);
        return n;
    }
    int last() const { return static_cast<int>(tree_.nodes_.size()) - 1; }

    // While a menu tracks, the selected item of the deepest level that has one holds the focus
    // (menus never take the keyboard focus), else the selected item of the tracked menu bar; a
    // menu with nothing selected leaves the focus where it was.
    void findMenuFocus() {
        for (int i = menus_->LevelCount() - 1; i >= 0; --i) {
            const MenuLevelInfo level = menus_->Level(i);
            if (level.selected >= 0) {
                focusLevel_ = i;
                focusSlot_ = level.selected;
                return;
            }
        }
        if (const HWND bar = menus_->TrackingBarForm(); bar && menus_->BarSelected(bar) >= 0) {
            focusBarForm_ = bar;
            focusSlot_ = menus_->BarSelected(bar);
        }
    }
    bool menuFocus() const { return focusLevel_ >= 0 || focusBarForm_; }

    void addForm(TForm& form, HWND hwnd, bool active) {
        AccessibleRole role = AccessibleRole::Frame;
        if (form.Name() == "MessageForm") role = AccessibleRole::Alert;
        else if (form.Modal()) role = AccessibleRole::Dialog;
        AccessibleNode& n = add(0, AccessibleKind::Form, &form, role);
        const int me = last();
        n.Name = StripHotkey(form.Caption());
        n.Window = hwnd;
        n.States = asEnabled | asSensitive | asShowing | asVisible | asFocusable;
        if (active) n.States |= asActive;
        if (form.Modal()) n.States |= asModal;
        TRect r{};
        if (GetWindowRect(hwnd, &r)) n.Extents = r;
        n.Toolkit = form.ClassName();
        n.ComponentName = form.Name();
        // The menu bar first, then the controls.
        if (TMainMenu* menu = form.Menu(); menu && menus_) addMenuBar(me, *menu, hwnd);
        addControls(me, form);
        if (role == AccessibleRole::Alert) {
            for (int c : tree_.nodes_[static_cast<std::size_t>(me)].Children) {
                const AccessibleNode& child = tree_.nodes_[static_cast<std::size_t>(c)];
                if (child.Role == AccessibleRole::Label) {
                    tree_.nodes_[static_cast<std::size_t>(me)].Description = child.Name;
                    break;
                }
            }
        }
    }

    void addMenuBar(int parent, TMainMenu& menu, HWND hwnd) {
        const MenuLayout* layout = menus_->BarLayout(hwnd);
        if (!layout) return;
        AccessibleNode& bar = add(parent, AccessibleKind::MenuBar, &menu, AccessibleRole::MenuBar);
        const int me = last();
        bar.Window = hwnd;
        bar.States = asEnabled | asSensitive | asShowing | asVisible;
        TRect all{};
        for (const MenuSlot& s : layout->slots) all = all.IsEmpty() ? s.rect : UnionRect(all, s.rect);
        const TRect first = menus_->BarItemScreenRect(hwnd, 0);
        if (!layout->slots.empty())
            bar.Extents = Bounds(first.Left - layout->slots[0].rect.Left + all.Left, first.Top - layout->slots[0].rect.Top + all.Top,
                                 all.Width(), all.Height());
        const bool tracked = menus_->TrackingBarForm() == hwnd;
        const int selected = menus_->BarSelected(hwnd);
        for (int slot = 0; slot < static_cast<int>(layout->slots.size()); ++slot) {
            TMenuItem* item = layout->slots[static_cast<std::size_t>(slot)].item;
            const bool sub = HasSubItems(item);
            AccessibleNode& n = add(me, AccessibleKind::BarItem, item, sub ? AccessibleRole::Menu : AccessibleRole::MenuItem);
            n.Window = hwnd;
            n.Slot = slot;
            fillItem(n, *item, true);
            n.Extents = menus_->BarItemScreenRect(hwnd, slot);
            if (slot == selected) n.States |= asSelected;
            if (focusBarForm_ == hwnd && focusSlot_ == slot) n.States |= asFocused;
            const bool open = tracked && menus_->LevelCount() > 0 && menus_->Level(0).parent == item;
            if (open) {
                n.States |= asExpanded;
                addLevel(last(), 0);
            }
        }
    }

    void fillItem(AccessibleNode& n, TMenuItem& item, bool onBar) {
        n.Toolkit = item.ClassName();
        n.ComponentName = item.Name();
        if (item.IsLine()) {
            n.Role = AccessibleRole::Separator;
            n.Name = item.Hint();
            n.States = asShowing | asVisible;
            return;
        }
        n.Name = StripHotkey(item.Caption());
        n.Description = item.Hint();
        n.HasAction = true;
        const std::string shortcut = KeyBindingOf(item.ShortCut());
        n.KeyBinding = Mnemonic(item.Caption(), onBar) + ";;" + shortcut;
        if (n.Role == AccessibleRole::MenuItem) {
            if (item.RadioItem()) n.Role = AccessibleRole::RadioMenuItem;
            else if (item.Checked() || item.AutoCheck()) n.Role = AccessibleRole::CheckMenuItem;
        }
        n.States = asShowing | asVisible | asFocusable | asSelectable;
        if (item.Enabled()) n.States |= asEnabled | asSensitive;
        if (n.Role == AccessibleRole::CheckMenuItem || n.Role == AccessibleRole::RadioMenuItem) n.States |= asCheckable;
        if (item.Checked()) n.States |= asChecked;
        if (n.Role == AccessibleRole::Menu) n.States |= asExpandable;
    }

    void addLevel(int parent, int index) {
        const MenuLevelInfo level = menus_->Level(index);
        if (!level.parent || !level.layout) return;
        const bool popup = index == 0 && !menus_->TrackingBarForm();
        AccessibleNode& n = add(parent, AccessibleKind::Level, level.parent,
                                popup ? AccessibleRole::PopupMenu : AccessibleRole::Menu, 1);
        const int me = last();
        n.Level = index;
        n.Window = level.window;
        n.States = asEnabled | asSensitive | asShowing | asVisible;
        if (popup) {
            if (TMenu* menu = level.parent->GetParentMenu()) n.Name = menu->Name();
        } else {
            n.Name = StripHotkey(level.parent->Caption());
        }
        TRect r{};
        if (GetWindowRect(level.window, &r)) n.Extents = r;
        const bool next = index + 1 < menus_->LevelCount();
        const TMenuItem* nextParent = next ? menus_->Level(index + 1).parent : nullptr;
        for (int slot = 0; slot < static_cast<int>(level.layout->slots.size()); ++slot) {
            TMenuItem* item = level.layout->slots[static_cast<std::size_t>(slot)].item;
            const bool sub = HasSubItems(item);
            AccessibleNode& i = add(me, AccessibleKind::LevelItem, item, sub ? AccessibleRole::Menu : AccessibleRole::MenuItem);
            i.Level = index;
            i.Slot = slot;
            fillItem(i, *item, false);
            i.Extents = menus_->OpenItemScreenRect(index, slot);
            if (slot == level.selected && !item->IsLine()) i.States |= asSelected;
            if (focusLevel_ == index && focusSlot_ == slot) i.States |= asFocused;
            if (item == nextParent && sub) {
                i.States |= asExpanded;
                addLevel(last(), index + 1);
            }
        }
    }

    void addControls(int parent, TWinControl& owner) {
        for (int i = 0; i < owner.ControlCount(); ++i) {
            TControl* c = owner.Controls(i);
            if (!c || !c->Visible()) continue;
            addControl(parent, *c);
        }
    }

    void addControl(int parent, TControl& c) {
        AccessibleRole role = AccessibleRole::Filler;
        if (Is<TButton>(&c)) role = AccessibleRole::PushButton;
        else if (Is<TCheckBox>(&c)) role = AccessibleRole::CheckBox;
        else if (Is<TLabel>(&c)) role = AccessibleRole::Label;
        else if (Is<TEdit>(&c)) role = AccessibleRole::Text;
        else if (Is<TListBox>(&c)) role = AccessibleRole::List;
        else if (Is<TPanel>(&c)) role = AccessibleRole::Panel;
        else if (Is<TImage>(&c)) role = AccessibleRole::Image;
        else if (Is<TWinControl>(&c)) role = AccessibleRole::Panel;
        AccessibleNode& n = add(parent, AccessibleKind::Control, &c, role);
        const int me = last();
        n.Toolkit = c.ClassName();
        n.ComponentName = c.Name();
        n.Name = role == AccessibleRole::Text ? "" : StripHotkey(c.Caption());
        n.Description = c.Hint();
        const TPoint origin = c.ClientToScreen({0, 0});
        n.Extents = Bounds(origin.X, origin.Y, c.Width(), c.Height());
        n.States = 0;
        if (c.Showing()) n.States |= asShowing | asVisible;
        if (c.IsEnabled()) n.States |= asEnabled | asSensitive;
        auto* win = As<TWinControl>(&c);
        if (win && role != AccessibleRole::Panel && role != AccessibleRole::Label) {
            n.States |= asFocusable;
            if (!menuFocus() && win->Focused()) n.States |= asFocused;
        }
        switch (role) {
        case AccessibleRole::PushButton:
            n.HasAction = true;
            n.KeyBinding = Mnemonic(c.Caption(), true, false) + ";;";
            break;
        case AccessibleRole::CheckBox:
            n.HasAction = true;
            n.KeyBinding = Mnemonic(c.Caption(), true, false) + ";;";
            n.States |= asCheckable;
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
            n.Caret = CharacterCount(std::string_view(edit.Text()).substr(0, static_cast<std::size_t>(std::clamp(edit.SelStart(), 0, static_cast<int>(edit.Text().size())))));
            n.States |= asSingleLine;
            if (!edit.ReadOnly()) n.States |= asEditable;
            break;
        }
        case AccessibleRole::List: {
            auto& list = static_cast<TListBox&>(c);
            // Adding nodes moves them: n is not used past here.
            const AccessibleStates listStates = n.States;
            for (int i = 0; i < list.Count(); ++i) {
                AccessibleNode& item = add(me, AccessibleKind::ListItem, &c, AccessibleRole::ListItem, i + 1);
                item.Name = list.Item(i);
                item.Slot = i;
                item.States = (listStates & (asEnabled | asSensitive)) | asSelectable;
                const TRect r = list.ItemRect(i);
                const TPoint o = c.ClientToScreen({r.Left, r.Top});
                item.Extents = Bounds(o.X, o.Y, r.Width(), r.Height());
                const TRect client = c.ClientRect();
                if (c.Showing() && r.Bottom > client.Top && r.Top < client.Bottom) item.States |= asShowing | asVisible;
                if (i == list.ItemIndex()) item.States |= asSelected;
            }
            return;
        }
        default:
            break;
        }
        if (win) addControls(me, *win);
    }

    AccessibleTree& tree_;
    AccessibleIds& ids_;
    MenuSystem* menus_ = nullptr;
    int focusLevel_ = -1;
    int focusSlot_ = -1;
    HWND focusBarForm_ = 0;
};

AccessibleTree AccessibleTree::Snapshot(AccessibleIds& ids) {
    AccessibleTree tree;
    AccessibleTreeBuilder(tree, ids).Build();
    return tree;
}

const AccessibleNode* AccessibleTree::Find(std::uint32_t id) const {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : &nodes_[static_cast<std::size_t>(it->second)];
}

const AccessibleNode* AccessibleTree::Find(AccessibleRole role, std::string_view name) const {
    for (const AccessibleNode& n : nodes_)
        if (n.Role == role && n.Name == name) return &n;
    return nullptr;
}

int AccessibleTree::IndexOf(const AccessibleNode& node) const { return static_cast<int>(&node - nodes_.data()); }

int AccessibleTree::IndexInParent(const AccessibleNode& node) const {
    if (node.Parent < 0) return -1;
    const auto& siblings = nodes_[static_cast<std::size_t>(node.Parent)].Children;
    const auto it = std::find(siblings.begin(), siblings.end(), IndexOf(node));
    return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

const AccessibleNode* AccessibleTree::NodeAt(const AccessibleNode& node, TPoint screen) const {
    // Later children lie on top (an open menu over its form): look at them first.
    for (auto it = node.Children.rbegin(); it != node.Children.rend(); ++it) {
        const AccessibleNode& child = nodes_[static_cast<std::size_t>(*it)];
        if (!(child.States & asShowing)) continue;
        if (const AccessibleNode* deeper = NodeAt(child, screen)) return deeper;
    }
    if (node.Kind != AccessibleKind::Application && node.Extents.Contains(screen)) return &node;
    return nullptr;
}

// ---- Events ----

std::vector<AccessibleEvent> AccessibleTree::Diff(const AccessibleTree& before) const {
    std::vector<AccessibleEvent> made, added, changed, focus, removed, destroyed;
    const auto isWindow = [](AccessibleRole r) {
        return r == AccessibleRole::Frame || r == AccessibleRole::Dialog || r == AccessibleRole::Alert;
    };
    for (const AccessibleNode& n : nodes_) {
        const AccessibleNode* old = before.Find(n.Id);
        if (!old) {
            if (isWindow(n.Role)) made.push_back({AccessibleEvent::Type::WindowCreate, n.Id, n.Role});
            if (n.Parent >= 0) {
                const AccessibleNode& parent = nodes_[static_cast<std::size_t>(n.Parent)];
                // Only the top of a new subtree is announced.
                if (before.Find(parent.Id)) {
                    AccessibleEvent e{AccessibleEvent::Type::ChildAdded, parent.Id, parent.Role};
                    e.Child = n.Id;
                    e.Index = IndexInParent(n);
                    added.push_back(e);
                    if (n.Role == AccessibleRole::Menu || n.Role == AccessibleRole::PopupMenu) {
                        AccessibleEvent s{AccessibleEvent::Type::StateChanged, n.Id, n.Role, "showing", true};
                        changed.push_back(s);
                    }
                }
            }
            if (n.States & asFocused) {
                focus.push_back({AccessibleEvent::Type::StateChanged, n.Id, n.Role, "focused", true});
                focus.push_back({AccessibleEvent::Type::Focus, n.Id, n.Role});
            }
            if (isWindow(n.Role) && (n.States & asActive)) made.push_back({AccessibleEvent::Type::WindowActivate, n.Id, n.Role});
            continue;
        }
        if (old->Name != n.Name) {
            AccessibleEvent e{AccessibleEvent::Type::NameChanged, n.Id, n.Role};
            e.Name = n.Name;
            changed.push_back(e);
        }
        const AccessibleStates diff = old->States ^ n.States;
        for (const AccessibleState s : {asShowing, asSelected, asChecked, asEnabled, asSensitive, asExpanded}) {
            if (diff & s) changed.push_back({AccessibleEvent::Type::StateChanged, n.Id, n.Role, std::string(AccessibleStateName(s)), (n.States & s) != 0});
        }
        if (isWindow(n.Role) && (diff & asActive))
            changed.push_back({(n.States & asActive) ? AccessibleEvent::Type::WindowActivate : AccessibleEvent::Type::WindowDeactivate, n.Id, n.Role});
        if (diff & asFocused) {
            const bool on = (n.States & asFocused) != 0;
            // The focus that leaves first, then the one that comes.
            if (on) {
                focus.push_back({AccessibleEvent::Type::StateChanged, n.Id, n.Role, "focused", true});
                focus.push_back({AccessibleEvent::Type::Focus, n.Id, n.Role});
            } else {
                focus.insert(focus.begin(), {AccessibleEvent::Type::StateChanged, n.Id, n.Role, "focused", false});
            }
        }
    }
    for (const AccessibleNode& o : before.nodes_) {
        if (Find(o.Id)) continue;
        if (o.Parent >= 0) {
            const AccessibleNode& parent = before.nodes_[static_cast<std::size_t>(o.Parent)];
            if (Find(parent.Id)) {
                if (o.Role == AccessibleRole::Menu || o.Role == AccessibleRole::PopupMenu)
                    removed.push_back({AccessibleEvent::Type::StateChanged, o.Id, o.Role, "showing", false});
                AccessibleEvent e{AccessibleEvent::Type::ChildRemoved, parent.Id, parent.Role};
                e.Child = o.Id;
                e.Index = before.IndexInParent(o);
                removed.push_back(e);
            }
        }
        if (isWindow(o.Role)) destroyed.push_back({AccessibleEvent::Type::WindowDestroy, o.Id, o.Role});
    }
    std::vector<AccessibleEvent> out;
    for (auto* list : {&made, &added, &changed, &focus, &removed, &destroyed}) out.insert(out.end(), list->begin(), list->end());
    return out;
}

// ---- Actions ----

namespace {

// Whether the node's object is still what the snapshot saw.
bool StillThere(const AccessibleNode& n) {
    MenuSystem* menus = MenuSystem::Instance();
    switch (n.Kind) {
    case AccessibleKind::LevelItem: {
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
            if (c == n.Object) return c;
            if (auto* cw = As<TWinControl>(c)) stack.push_back(cw);
        }
    }
    return nullptr;
}

void ClickAt(const TRect& r) {
    if (Desktop* d = Desktop::Current(); d && !r.IsEmpty()) d->Click(r.Left + r.Width() / 2, r.Top + r.Height() / 2);
}

} // namespace

bool DoAccessibleAction(const AccessibleTree& tree, std::uint32_t id) {
    const AccessibleNode* n = tree.Find(id);
    if (!n || !n->HasAction) return false;
    switch (n->Kind) {
    case AccessibleKind::LevelItem:
    case AccessibleKind::BarItem: {
        if (!StillThere(*n)) return false;
        MenuSystem* menus = MenuSystem::Instance();
        ClickAt(n->Kind == AccessibleKind::LevelItem ? menus->OpenItemScreenRect(n->Level, n->Slot)
                                                     : menus->BarItemScreenRect(n->Window, n->Slot));
        return true;
    }
    case AccessibleKind::Control: {
        TControl* c = LiveControl(*n);
        if (!c || !c->IsEnabled()) return false;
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
    auto* w = As<TWinControl>(LiveControl(*n));
    if (!w || !w->CanFocus()) return false;
    w->SetFocus();
    return true;
}

} // namespace vb
