// The demo's accessible tree read in process: roles, names and states of the frame, its menu
// bar, controls and open menu levels, the focus while a menu tracks, the events between two
// snapshots, and the actions.
#include "tests/demo/DemoFixture.h"

#include "platform/accessibility/AccessibleTree.h"
#include "platform/forms/StdCtrls.h"

namespace vb::demotest {
namespace {

// Each test snapshots the running demo, drives it by key, click, accessible action or direct call,
// and checks the nodes or snapshots again. Two snapshots are compared by calling Diff on the newer
// tree with the older one as its argument, which yields the events to check. The snapshots of a
// test share one id table, so an id read from one tree can be looked up or compared in another.
// Node pointers are used only while the tree they came from is still held, so a test keeps the
// older tree in its own variable.
class AccessibleTreeTest : public DemoFixture {
protected:
    AccessibleTree Tree() { return AccessibleTree::Snapshot(ids); }
    // Each child id is dereferenced unchecked, so n has to come from t itself; a node of another
    // snapshot may list ids that t doesn't hold.
    static std::vector<std::string> ChildNames(const AccessibleTree& t, const AccessibleNode& n) {
        std::vector<std::string> out;
        for (const std::uint32_t c : n.Children) out.push_back(t.Find(c)->Name);
        return out;
    }
    static const AccessibleNode& Child(const AccessibleTree& t, const AccessibleNode& n, int i) {
        return t.Child(n, i);
    }
    // An empty detail matches every event of the type. The order of the input is kept, so callers
    // can index the result to check which event came first.
    static std::vector<AccessibleEvent> Of(const std::vector<AccessibleEvent>& all, AccessibleEvent::Type type, const std::string& detail = "") {
        std::vector<AccessibleEvent> out;
        for (const AccessibleEvent& e : all)
            if (e.Kind == type && (detail.empty() || e.Detail == detail)) out.push_back(e);
        return out;
    }
    // The pump lets the key take effect before the next snapshot is taken.
    void Key(UINT key, KeyModifiers mods = kmNone) {
        desktop->PressKey(key, mods);
        Pump();
    }
    // Handed to every snapshot of the test. With a fresh table per snapshot, comparing ids across
    // trees, as the tests here do, would mean nothing.
    AccessibleIds ids;
};

TEST_F(AccessibleTreeTest, TheFrameItsMenuBarAndControlsByRole) {
    const AccessibleTree t = Tree();
    EXPECT_EQ(t.Root().Role, AccessibleRole::Application);
    EXPECT_EQ(t.Root().Name, app->DisplayTitle());
    const AccessibleNode* frame = t.Find(AccessibleRole::Frame, "Velbrant Demo");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->States & asActive);
    // The menu bar has to be the frame's first child, ahead of the controls.
    const AccessibleNode& bar = Child(t, *frame, 0);
    EXPECT_EQ(bar.Role, AccessibleRole::MenuBar);
    EXPECT_EQ(ChildNames(t, bar), (std::vector<std::string>{"File", "Edit", "Search", "Windows", "Help"}));
    const AccessibleNode& file = Child(t, bar, 0);
    EXPECT_EQ(file.Role, AccessibleRole::Menu);
    EXPECT_TRUE(file.States & asExpandable);
    // States is a bit mask: a closed menu carries the expandable bit without the expanded one, and
    // opening it adds the second.
    EXPECT_FALSE(file.States & asExpanded);
    EXPECT_EQ(file.KeyBinding, "<Alt>f;;");
    EXPECT_FALSE(file.Extents.IsEmpty());

    struct Case {
        AccessibleRole role;
        const char* name;
    };
    // The panel's name is expected with its three trailing spaces, as the caption has them, and
    // the image is looked up with an empty name.
    for (const Case& c : {Case{AccessibleRole::CheckBox, "MainMenu menu bar visible"}, Case{AccessibleRole::PushButton, "Change menu font"},
                          Case{AccessibleRole::PushButton, "Free DoubleBuffer Resources"}, Case{AccessibleRole::Image, ""},
                          Case{AccessibleRole::Panel, "sample toolmenu (right click here)   "}}) {
        const AccessibleNode* n = t.Find(c.role, c.name);
        // ASSERT leaves the test at once, so the lines below never read through a null node. The
        // later lookup of the check box relies on this pass having found it.
        ASSERT_NE(n, nullptr) << c.name;
        EXPECT_TRUE(n->States & asShowing) << c.name;
        EXPECT_FALSE(n->Extents.IsEmpty()) << c.name;
    }
    const AccessibleNode* box = t.Find(AccessibleRole::CheckBox, "MainMenu menu bar visible");
    EXPECT_TRUE(box->States & asCheckable);
    // The mask leaves the bit's own value, not 1, so it is turned into a bool before it is
    // compared with Checked().
    EXPECT_EQ((box->States & asChecked) != 0, Find<TCheckBox>("CheckBox1")->Checked());
    EXPECT_TRUE(box->HasAction);
    // A label reads its text.
    const AccessibleNode* label = t.Find(AccessibleRole::Label, "Last menu bar drawn to doublebuffer:");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->HasText);
    EXPECT_EQ(label->Text, label->Name);
    // Exactly one node has the focus.
    int focused = 0;
    for (const AccessibleNode* n : t.DepthFirst()) focused += (n->States & asFocused) ? 1 : 0;
    EXPECT_EQ(focused, 1);
    // The point on the button finds the button.
    const AccessibleNode* button = t.Find(AccessibleRole::PushButton, "Change menu font");
    // The centre by integer division: edges at 10 and 110 give 60, well clear of the borders.
    const TPoint middle{(button->Extents.Left + button->Extents.Right) / 2, (button->Extents.Top + button->Extents.Bottom) / 2};
    // Compares addresses, so NodeAt must return the very node that Find gave from the same tree,
    // not an equal copy.
    EXPECT_EQ(t.NodeAt(t.Root(), middle), button);
}

TEST_F(AccessibleTreeTest, AltFShowsTheFileMenuAndDownMovesTheFocus) {
    const AccessibleTree before = Tree();
    Key('F', kmAlt);
    const AccessibleTree open = Tree();
    const AccessibleNode* file = open.Find(AccessibleRole::Menu, "File");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->States & asExpanded);
    // The items hang under File itself: the bar item is the menu.
    int separators = 0, items = 0;
    // Counts both kinds while checking them: separators show but are not enabled, and item names
    // carry no ampersand, since the hotkey mark is not part of a name.
    for (const std::uint32_t c : file->Children) {
        const AccessibleNode& i = *open.Find(c);
        EXPECT_TRUE(i.States & asShowing);
        if (i.Role == AccessibleRole::Separator) {
            ++separators;
            EXPECT_FALSE(i.States & asEnabled);
        } else {
            ++items;
            EXPECT_FALSE(i.Name.empty());
            EXPECT_EQ(i.Name.find('&'), std::string::npos) << i.Name;
        }
    }
    EXPECT_GT(separators, 0);
    EXPECT_GT(items, 3);
    // Opening: the items are added under File and show, and one of them has the focus.
    const std::vector<AccessibleEvent> opened = open.Diff(before);
    const auto added = Of(opened, AccessibleEvent::Type::ChildAdded);
    // The sizes must match before the loop, which indexes both lists with the same i. In each
    // event Id is the parent, Child the new node and Index its place; File had no children before,
    // so the third item, i = 2, must report Index 2.
    ASSERT_EQ(added.size(), file->Children.size());
    for (std::size_t i = 0; i < added.size(); ++i) {
        EXPECT_EQ(added[i].Id, file->Id);
        EXPECT_EQ(added[i].Child, file->Children[i]);
        EXPECT_EQ(added[i].Index, static_cast<int>(i));
    }
    EXPECT_EQ(Of(opened, AccessibleEvent::Type::StateChanged, "showing").size(), file->Children.size());
    // Gives the first focused node in depth-first order, or null if there is none.
    const auto focusOn = [](const AccessibleTree& t) -> const AccessibleNode* {
        for (const AccessibleNode* n : t.DepthFirst())
            if (n->States & asFocused) return n;
        return nullptr;
    };
    const AccessibleNode* first = focusOn(open);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Kind, AccessibleKind::LevelItem);

    Key(VK_DOWN);
    const AccessibleTree down = Tree();
    const AccessibleNode* next = focusOn(down);
    ASSERT_NE(next, nullptr);
    // The two nodes belong to different trees, so ids are compared; the pointers would differ even
    // for the same item.
    EXPECT_NE(next->Id, first->Id);
    EXPECT_TRUE(next->States & asEnabled);
    const std::vector<AccessibleEvent> moved = down.Diff(open);
    const auto focusEvents = Of(moved, AccessibleEvent::Type::StateChanged, "focused");
    // A move of the focus is two state changes, first the old item going off, then the new one
    // coming on, plus a single Focus event checked below.
    ASSERT_EQ(focusEvents.size(), 2u);
    EXPECT_EQ(focusEvents[0].Id, first->Id);
    EXPECT_FALSE(focusEvents[0].On);
    EXPECT_EQ(focusEvents[1].Id, next->Id);
    EXPECT_TRUE(focusEvents[1].On);
    EXPECT_EQ(Of(moved, AccessibleEvent::Type::Focus).size(), 1u);

    // Escape twice: the items go (showing false, removed), then the bar lets go.
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
    const AccessibleTree closed = Tree();
    // Compared with the snapshot after Down, the last one in which the menu was open.
    const std::vector<AccessibleEvent> gone = closed.Diff(down);
    const auto showing = Of(gone, AccessibleEvent::Type::StateChanged, "showing");
    ASSERT_EQ(showing.size(), file->Children.size());
    EXPECT_FALSE(showing[0].On);
    EXPECT_EQ(Of(gone, AccessibleEvent::Type::ChildRemoved).size(), file->Children.size());
    // The item's id no longer resolves once the menu is closed, while File keeps its id and merely
    // loses its children.
    EXPECT_EQ(closed.Find(first->Id), nullptr);
    EXPECT_TRUE(closed.Find(file->Id)->Children.empty());
    EXPECT_EQ(focusOn(closed)->Kind, AccessibleKind::Control);  // back on the form's control
}

TEST_F(AccessibleTreeTest, TheToolMenuIsAPopupMenuWithItsCheckedItem) {
    RightClick(Find<TControl>("Panel1"));
    const AccessibleTree t = Tree();
    const AccessibleNode* popup = nullptr;
    // The popup is looked for among the root's direct children: it hangs beside the frame, not
    // under the panel that was clicked.
    for (const std::uint32_t c : t.Root().Children)
        if (t.Find(c)->Role == AccessibleRole::PopupMenu) popup = t.Find(c);
    ASSERT_NE(popup, nullptr);
    const AccessibleNode* enabled = nullptr;
    for (const std::uint32_t c : popup->Children)
        if (t.Find(c)->Name == "Enabled") enabled = t.Find(c);
    ASSERT_NE(enabled, nullptr);
    EXPECT_EQ(enabled->Role, AccessibleRole::CheckMenuItem);
    EXPECT_TRUE(enabled->States & asChecked);
    EXPECT_TRUE(enabled->States & asCheckable);
}

TEST_F(AccessibleTreeTest, ActionsDoWhatAClickDoes) {
    TCheckBox* box = Find<TCheckBox>("CheckBox1");
    // The starting state is recorded, not assumed, so the test holds whichever way the box begins.
    const bool was = box->Checked();
    AccessibleTree t = Tree();
    const AccessibleNode* node = t.Find(AccessibleRole::CheckBox, "MainMenu menu bar visible");
    ASSERT_TRUE(DoAccessibleAction(t, node->Id));
    Pump();
    EXPECT_NE(box->Checked(), was);
    const AccessibleTree after = Tree();
    // Only "checked" events are counted, so other changes that follow from the toggle don't
    // matter.
    EXPECT_EQ(Of(after.Diff(t), AccessibleEvent::Type::StateChanged, "checked").size(), 1u);
    // A bar item opens its drop-down; an item of it runs as clicked (the menus close first).
    box->SetChecked(true);
    Pump();
    t = Tree();
    ASSERT_TRUE(DoAccessibleAction(t, t.Find(AccessibleRole::Menu, "Help")->Id));
    Pump();
    // The items of Help are in the tree only while it is open, so the earlier snapshot cannot
    // supply them.
    t = Tree();
    const AccessibleNode* help = t.Find(AccessibleRole::Menu, "Help");
    ASSERT_TRUE(help && (help->States & asExpanded));
    const AccessibleNode* about = nullptr;
    // There is no break, so the last plain item wins; separators and check items have other roles
    // and are passed over.
    for (const std::uint32_t c : help->Children)
        if (t.Find(c)->Role == AccessibleRole::MenuItem) about = t.Find(c);
    ASSERT_NE(about, nullptr);
    bool boxShown = false;
    // Set up before the action that can raise the modal form, as the handler has to be waiting
    // when the form appears.
    AnswerModalWith(VK_RETURN, [&](TForm& form) {
        boxShown = true;
        const AccessibleTree modal = Tree();
        const AccessibleNode* alert = nullptr;
        for (const AccessibleNode* n : modal.DepthFirst())
            if (n->Role == AccessibleRole::Alert || n->Role == AccessibleRole::Dialog) alert = n;
        // Inside the lambda ASSERT leaves only the lambda, and the test itself runs on.
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->Name, StripHotkey(form.Caption()));
        EXPECT_TRUE(alert->States & asModal);
    });
    ASSERT_TRUE(DoAccessibleAction(t, about->Id));
    Pump();
    EXPECT_FALSE(MenuSystem::Get().IsTracking());
    // A node whose object is gone does nothing.
    EXPECT_FALSE(DoAccessibleAction(t, about->Id));
    EXPECT_FALSE(DoAccessibleAction(t, 99999));
    (void)boxShown;
}

TEST_F(AccessibleTreeTest, ACaptionChangeIsANameChange) {
    const AccessibleTree before = Tree();
    TControl* button = Find<TControl>("Button1");
    // The ampersand marks the hotkey, so "&Renamed" must be reported as "Renamed".
    button->SetCaption("&Renamed");
    const AccessibleTree after = Tree();
    const auto names = Of(after.Diff(before), AccessibleEvent::Type::NameChanged);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].Name, "Renamed");
    // Ids stay with their objects.
    EXPECT_EQ(after.Find(AccessibleRole::PushButton, "Renamed")->Id, names[0].Id);
}

} // namespace
} // namespace vb::demotest
