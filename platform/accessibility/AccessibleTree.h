#pragma once
// AccessibleTree: what a screen reader sees of the program, as one model with two readers (tests
// and the player's dump read it in process; the AT-SPI2 bridge serves it over D-Bus).
//
// The tree is taken as a snapshot of the live objects: the application › a frame per shown form
// (a dialog for a modal form, an alert for a message box; frames in the order they were first
// seen) › its menu bar with the bar items and its controls by role. The items of an open
// drop-down or submenu hang under the item they open from (a bar item or an item with sub-items,
// role menu, is the menu, as in the toolkits); the first level of a popup menu is a popup menu,
// a child of the application, whose children are its items. Nodes keep an id that stays the same for the
// same object from snapshot to snapshot (AccessibleIds), so readers can hold on to them; a node
// is looked up by id and is gone when its object is.
//
// Comparing two snapshots gives the events a reader wants (Diff): state changes, focus, windows
// made, destroyed, activated and deactivated, children added and removed, names changed. The
// bridge does not compare snapshots: it keeps an AccessibleModel, which the notifications of the
// forms and the menu system change node by node and which gives the same events directly.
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
#include <unordered_map>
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

// The parent of the application node.
constexpr std::uint32_t kNoAccessibleNode = 0xFFFFFFFFu;

struct AccessibleNode {
    std::uint32_t Id = 0;  // 0 is the application
    AccessibleRole Role = AccessibleRole::Filler;
    std::string Name;
    std::string Description;
    AccessibleStates States = 0;
    TRect Extents{};        // screen coordinates; empty when it has none
    std::uint32_t Parent = kNoAccessibleNode;
    std::vector<std::uint32_t> Children;  // ids, in reading order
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
    // The id kept for the object, else kNoAccessibleNode; makes none.
    std::uint32_t Find(AccessibleKind kind, const void* object, int extra = 0) const;
    // Forgets the ids of a form or control that is freed (and of its list items), so an object
    // made later at the same address gets new ones and a reader holding an old one is told it
    // is gone.
    void Forget(const void* control);

private:
    std::map<std::tuple<int, const void*, int>, std::uint32_t> ids_;
    std::uint32_t next_ = 1;
};

// One event a reader wants, from comparing two snapshots or from the live model.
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

    const AccessibleNode& Root() const { return nodes_.at(0); }
    int Size() const { return static_cast<int>(nodes_.size()); }
    // The node with id, or nil.
    const AccessibleNode* Find(std::uint32_t id) const;
    // The first node (depth first) with role and name, or nil.
    const AccessibleNode* Find(AccessibleRole role, std::string_view name) const;
    // Child index of node; EInvalidOperation past its children.
    const AccessibleNode& Child(const AccessibleNode& node, int index) const;
    // Every node, depth first from the application.
    std::vector<const AccessibleNode*> DepthFirst() const;
    // The deepest showing node whose extents hold the screen point, among node and below.
    const AccessibleNode* NodeAt(const AccessibleNode& node, TPoint screen) const;
    int IndexInParent(const AccessibleNode& node) const;

    // What changed from before to this snapshot, in the order a reader wants it: windows made,
    // children added, names and states, the focus, children removed, windows destroyed.
    std::vector<AccessibleEvent> Diff(const AccessibleTree& before) const;

private:
    std::unordered_map<std::uint32_t, AccessibleNode> nodes_;
    friend class AccessibleTreeBuilder;
    friend class AccessibleModel;
};

// The live tree a reader on the bus is served, kept up to date by the forms' and the menu
// system's notifications: each changes only the nodes of what changed (a menu level opening adds
// its level and items, a selection moves two states) and gives the events of the change at once,
// without comparing whole trees. The focus and the active frame are settled at idle (Settle),
// once the menus and forms have finished changing. A model marked stale (nobody hears events)
// pays nothing for notifications and is taken anew when it is read next.
class AccessibleModel {
public:
    AccessibleModel();
    // The whole tree (the items of a popup menu nobody read yet are made first).
    const AccessibleTree& Tree();
    AccessibleIds& Ids() { return ids_; }

    // Takes the whole tree anew, without events.
    void Rebuild();
    // Takes the whole tree anew and gives the events from the last one (the repair for what no
    // notification tells, such as moves).
    void Resync();
    bool Stale() const { return stale_; }
    void MarkStale() { stale_ = true; }

    // ---- Notifications: each updates the nodes concerned and keeps its events ----
    void FormChanged(TForm* form);
    void ControlChanged(TControl* control);
    // A control joined a parent (made or moved at run time) or leaves one (moved, or freed: then
    // only its address is used). A stale model only forgets the ids of a freed one.
    void ControlInserted(TControl* control);
    void ControlRemoved(const TControl* control, bool freed);
    void FocusChanged();
    void LevelOpened(int level);
    void LevelClosing(int level);
    void SelectionChanged(int level);
    void MenuItemsChanged();
    // Settles the focus, the active frame and frames whose forms went without a word.
    void Settle();

    bool HasEvents() const;
    // The events kept since the last call, settling first.
    std::vector<AccessibleEvent> TakeEvents();

    // Screen extents of the node's object now (moves are not notified), else its last ones.
    TRect CurrentExtents(const AccessibleNode& node) const;

private:
    // Replaces the subtree of Old (kNoAccessibleNode: none) under Parent with the one Build makes
    // (which returns its root, or kNoAccessibleNode for none), at Old's place or at Index.
    template <class Build>
    void replace(std::uint32_t parent, std::uint32_t old, int index, Build build);
    void detach(std::uint32_t id, std::vector<AccessibleNode>& into);
    // Takes the subtree of Id out and tells that it went.
    void remove(std::uint32_t id);
    std::uint32_t itemsHolder(int level);
    void setStates(AccessibleNode& n, AccessibleStates states);
    int frameIndexFor(std::uint32_t id) const;
    // Makes the items of the popup menus that were left without them.
    void complete();

    AccessibleIds ids_;
    AccessibleTree tree_;
    bool stale_ = true;
    bool unsettled_ = false;
    bool framesUnsettled_ = false;  // the frames are settled too (not after menus alone)
    std::uint32_t focus_ = kNoAccessibleNode;
    // Nodes added since the events were last taken: their own changes are not told, as a reader
    // reads them whole when it hears they came.
    std::vector<std::uint32_t> fresh_;
    // A popup menu that opens is told by its own node; its items, which are not told one by one,
    // are made when something reads them (Tree, a selection, a submenu), with the selection it
    // opened with.
    struct LazyPopup {
        std::uint32_t id;
        int selected;
    };
    std::vector<LazyPopup> lazy_;
    std::vector<AccessibleEvent> made_, added_, changed_, removed_, destroyed_, focusEvents_;
};

// Does the node's one action ("click"): for a menu item what a click on it does, for a bar item
// opening its drop-down, for a button a click, for a check box a toggle. False when the node's
// object is gone or it has no action. Input is injected into the desktop; handlers run from the
// pump afterwards.
bool DoAccessibleAction(const AccessibleTree& tree, std::uint32_t id);

// Gives the node's control the keyboard focus; false when it cannot have it.
bool GrabAccessibleFocus(const AccessibleTree& tree, std::uint32_t id);

} // namespace vb
