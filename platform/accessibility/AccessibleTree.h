#pragma once
// AccessibleTree: what a screen reader sees of the program, as one model with two readers (tests
// and the player's dump read it in process; the AT-SPI2 bridge serves it over D-Bus).
//
// The tree is taken as a snapshot of the live objects: the application › a frame per shown form
// (a dialog for a modal form, an alert for a message box) › its menu bar with the bar items and
// its controls by role; each open menu level is a menu (the first level of a popup menu a popup
// menu, a child of the application) whose children are its items, hung under the item it opened
// from. Nodes keep an id that stays the same for the same object from snapshot to snapshot
// (AccessibleIds), so readers can hold on to them; a node is looked up by id in the newest
// snapshot and is gone when its object is.
//
// Comparing two snapshots gives the events a reader wants (Diff): state changes, focus, windows
// made, destroyed, activated and deactivated, children added and removed, names changed.
//
// Errors: taking a snapshot raises nothing; without a desktop or an application it holds the
// application node alone. Actions on a node that is gone do nothing and report false.
#include "platform/graphics/Geometry.h"
#include "platform/windows/Messages.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace vb {

class TControl;
class TForm;
class TMenuItem;

enum class AccessibleRole {
    Application,
    Frame,
    Dialog,
    Alert,
    MenuBar,
    Menu,
    PopupMenu,
    MenuItem,
    CheckMenuItem,
    RadioMenuItem,
    Separator,
    PushButton,
    CheckBox,
    Label,
    Text,
    List,
    ListItem,
    Panel,
    Image,
    Filler,
};

// The role's name as AT-SPI2 spells it ("push button", "check menu item").
std::string_view AccessibleRoleName(AccessibleRole role);

// States, one bit each; AccessibleStateName gives AT-SPI2's names.
enum AccessibleState : std::uint32_t {
    asEnabled = 1u << 0,
    asSensitive = 1u << 1,
    asFocusable = 1u << 2,
    asFocused = 1u << 3,
    asSelected = 1u << 4,
    asShowing = 1u << 5,
    asVisible = 1u << 6,
    asChecked = 1u << 7,
    asCheckable = 1u << 8,
    asActive = 1u << 9,
    asModal = 1u << 10,
    asExpandable = 1u << 11,
    asExpanded = 1u << 12,
    asEditable = 1u << 13,
    asSingleLine = 1u << 14,
    asSelectable = 1u << 15,
    asMultiLine = 1u << 16,
};
using AccessibleStates = std::uint32_t;
constexpr int kAccessibleStateCount = 17;
std::string_view AccessibleStateName(AccessibleState state);
// The names of the states set, in bit order.
std::vector<std::string> AccessibleStateNames(AccessibleStates states);

// What a node stands for, so an action can reach it.
enum class AccessibleKind { Application, Form, Control, MenuBar, BarItem, Level, LevelItem, ListItem };

struct AccessibleNode {
    std::uint32_t Id = 0;  // 0 is the application
    AccessibleRole Role = AccessibleRole::Filler;
    std::string Name;
    std::string Description;
    AccessibleStates States = 0;
    TRect Extents{};        // screen coordinates; empty when it has none
    int Parent = -1;        // index in the snapshot, -1 for the application
    std::vector<int> Children;
    bool HasText = false;   // labels and edits: Text is read aloud through the Text interface
    std::string Text;
    int Caret = 0;          // in characters
    bool HasAction = false;
    std::string KeyBinding; // "mnemonic;;shortcut" as AT-SPI2 wants it
    std::string Toolkit;    // attributes: the component's class and name
    std::string ComponentName;

    AccessibleKind Kind = AccessibleKind::Application;
    const void* Object = nullptr;  // the form, control or menu item; never read through once stale
    HWND Window = 0;               // the form's window (frames, bar items)
    int Level = -1;                // open level (levels and their items)
    int Slot = -1;                 // slot in the level or the bar
};

// Keeps the ids of objects from snapshot to snapshot.
class AccessibleIds {
public:
    std::uint32_t IdOf(AccessibleKind kind, const void* object, int extra = 0);

private:
    std::map<std::tuple<int, const void*, int>, std::uint32_t> ids_;
    std::uint32_t next_ = 1;
};

// One event a reader wants, from comparing two snapshots.
struct AccessibleEvent {
    enum class Type { StateChanged, Focus, WindowCreate, WindowDestroy, WindowActivate, WindowDeactivate, ChildAdded, ChildRemoved, NameChanged };
    Type Kind = Type::StateChanged;
    std::uint32_t Id = 0;        // the node the event is about
    AccessibleRole Role = AccessibleRole::Filler;
    std::string Detail;          // the state's name for StateChanged
    bool On = false;             // the state's new value
    std::uint32_t Child = 0;     // for ChildAdded and ChildRemoved
    int Index = 0;               // the child's index
    std::string Name;            // the new name for NameChanged
};

class AccessibleTree {
public:
    // The live tree now.
    static AccessibleTree Snapshot(AccessibleIds& ids);

    const std::vector<AccessibleNode>& Nodes() const { return nodes_; }
    const AccessibleNode& Root() const { return nodes_.front(); }
    // The node with id, or nil.
    const AccessibleNode* Find(std::uint32_t id) const;
    // The first node (depth first) with role and name, or nil.
    const AccessibleNode* Find(AccessibleRole role, std::string_view name) const;
    // The deepest showing node whose extents hold the screen point, among node and below.
    const AccessibleNode* NodeAt(const AccessibleNode& node, TPoint screen) const;
    int IndexOf(const AccessibleNode& node) const;
    int IndexInParent(const AccessibleNode& node) const;

    // What changed from before to this snapshot, in the order a reader wants it: windows made,
    // children added, names and states (the focus last), children removed, windows destroyed.
    std::vector<AccessibleEvent> Diff(const AccessibleTree& before) const;

private:
    std::vector<AccessibleNode> nodes_;
    std::map<std::uint32_t, int> index_;
    friend class AccessibleTreeBuilder;
};

// Does the node's one action ("click"): for a menu item what a click on it does, for a bar item
// opening its drop-down, for a button a click, for a check box a toggle. False when the node's
// object is gone or it has no action. Input is injected into the desktop; handlers run from the
// pump afterwards.
bool DoAccessibleAction(const AccessibleTree& tree, std::uint32_t id);

// Gives the node's control the keyboard focus; false when it cannot have it.
bool GrabAccessibleFocus(const AccessibleTree& tree, std::uint32_t id);

} // namespace vb
