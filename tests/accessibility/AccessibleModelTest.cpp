// The live accessible model against snapshots: told only by the forms' and the menu system's
// notifications, it must hold the same tree as a snapshot taken anew after each step, and give the
// same events as comparing the snapshots before and after it.
#include "tests/demo/DemoFixture.h"

#include "platform/accessibility/AccessibleTree.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/FormsObserver.h"
#include "platform/forms/StdCtrls.h"

#include <algorithm>
#include <sstream>
#include <tuple>

namespace vb::demotest {
namespace {

// The model as the bridge keeps it while a listener hears it.
class LiveModel final : public TFormsObserver, public TMenuSystemObserver {
public:
    LiveModel() {
        model.Rebuild();
        AddFormsObserver(this);
        MenuSystem::Get().AddObserver(this);
    }
    ~LiveModel() {
        RemoveFormsObserver(this);
        if (MenuSystem* menus = MenuSystem::Instance()) menus->RemoveObserver(this);
    }
    void FormStateChanged(TForm* form) override { model.FormChanged(form); }
    void FocusChanged(TWinControl*, bool) override { model.FocusChanged(); }
    void ControlChanged(TControl* control) override { model.ControlChanged(control); }
    void ControlInserted(TWinControl*, TControl* control) override { model.ControlInserted(control); }
    void ControlRemoved(TWinControl*, TControl* control, bool freed) override { model.ControlRemoved(control, freed); }
    void MenuLevelOpened(int level) override { model.LevelOpened(level); }
    void MenuLevelClosing(int level) override { model.LevelClosing(level); }
    void MenuSelectionChanged(int level) override { model.SelectionChanged(level); }
    void MenuItemsChanged() override { model.MenuItemsChanged(); }

    AccessibleModel model;
};

std::string Describe(const AccessibleTree& t, const AccessibleNode& n, int depth = 0) {
    std::ostringstream out;
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << n.Id << ' ' << AccessibleRoleName(n.Role) << " '" << n.Name << "' ["
        << n.Description << "] " << n.States << ' ' << n.KeyBinding << ' ' << n.Text << ' ' << n.Extents.Left << ',' << n.Extents.Top << ','
        << n.Extents.Width() << 'x' << n.Extents.Height() << '\n';
    for (const std::uint32_t c : n.Children) out << Describe(t, *t.Find(c), depth + 1);
    return out.str();
}

using EventKey = std::tuple<int, std::uint32_t, std::string, bool, std::uint32_t, int, std::string>;
std::vector<EventKey> Keys(const std::vector<AccessibleEvent>& events) {
    std::vector<EventKey> out;
    for (const AccessibleEvent& e : events) out.emplace_back(static_cast<int>(e.Kind), e.Id, e.Detail, e.On, e.Child, e.Index, e.Name);
    std::sort(out.begin(), out.end());
    return out;
}

class AccessibleModelTest : public DemoFixture {
protected:
    // After a step: the model's tree is the snapshot's, and its events are the snapshot diff's
    // (a diff cannot tell that a control moved, nor that one was freed: Diffed false compares
    // the trees alone). Returns the model's events, in the order they are sent.
    std::vector<AccessibleEvent> Check(const std::string& step, bool diffed = true) {
        SCOPED_TRACE(step);
        AccessibleTree now = AccessibleTree::Snapshot(live->model.Ids());
        const std::vector<AccessibleEvent> events = live->model.TakeEvents();
        EXPECT_EQ(Describe(live->model.Tree(), live->model.Tree().Root()), Describe(now, now.Root()));
        if (diffed) {
            EXPECT_EQ(Keys(events), Keys(now.Diff(last)));
        }
        steps += events.empty() ? 0 : 1;
        last = std::move(now);
        return events;
    }
    const AccessibleTree& Tree() { return live->model.Tree(); }
    std::uint32_t IdOf(const TControl* c) { return live->model.Ids().Find(Is<TForm>(c) ? AccessibleKind::Form : AccessibleKind::Control, c); }
    // Where the event about Child of Parent is among Events, or -1.
    static int IndexOf(const std::vector<AccessibleEvent>& events, AccessibleEvent::Type type, std::uint32_t parent, std::uint32_t child) {
        for (std::size_t i = 0; i < events.size(); ++i)
            if (events[i].Kind == type && events[i].Id == parent && events[i].Child == child) return static_cast<int>(i);
        return -1;
    }
    void Key(UINT key, KeyModifiers mods = kmNone) {
        desktop->PressKey(key, mods);
        Pump();
    }

    std::unique_ptr<LiveModel> live = std::make_unique<LiveModel>();
    AccessibleTree last = AccessibleTree::Snapshot(live->model.Ids());
    int steps = 0;
};

TEST_F(AccessibleModelTest, FollowsTheMenusByKeyboardAndMouse) {
    Check("at the start");
    Key('F', kmAlt);
    Check("Alt+F");
    for (int i = 0; i < 3; ++i) {
        Key(VK_DOWN);
        Check("Down " + std::to_string(i));
    }
    Key(VK_RIGHT);
    Check("Right: the next bar item's drop-down");
    Key(VK_END);
    Check("End");
    Key(VK_ESCAPE);
    Check("Escape: the bar in keyboard mode");
    Key(VK_ESCAPE);
    Check("Escape: the bar lets go");
    RightClick(Find<TControl>("Panel1"));
    Check("the tool menu");
    Key(VK_DOWN);
    Check("Down in the tool menu");
    Key(VK_ESCAPE);
    Check("Escape from the tool menu");
    // A submenu by hovering, then a click outside ends it all.
    ClickBar(0);
    Check("a click on File");
    const MenuLevelInfo file = MenuSystem::Get().Level(0);
    for (int slot = 0; slot < static_cast<int>(file.layout->slots.size()); ++slot) {
        TMenuItem* item = file.layout->slots[static_cast<std::size_t>(slot)].item;
        if (item->Count() == 0 || !item->Enabled()) continue;
        Hover(item);
        Check("hovering " + item->Name());
        break;
    }
    desktop->Click(2, 700);
    Pump();
    Check("a click outside");
    EXPECT_GT(steps, 10);
}

TEST_F(AccessibleModelTest, FollowsTheControlsAndForms) {
    Find<TControl>("Button1")->SetCaption("&Renamed");
    Pump();
    Check("a caption");
    Find<TCheckBox>("CheckBox1")->SetChecked(!Find<TCheckBox>("CheckBox1")->Checked());
    Pump();
    Check("a check box, and the menu bar it shows or hides");
    Find<TControl>("Button1")->SetVisible(false);
    Pump();
    Check("a control hidden");
    Find<TControl>("Button1")->SetVisible(true);
    Pump();
    Check("and shown again");
    Find<TControl>("Button1")->SetEnabled(false);
    Pump();
    Check("disabled");
    Form1->SetCaption("Renamed Demo");
    Pump();
    Check("the form's caption");
    // A message box from a menu item: a window made, active, then gone.
    bool inspected = false;
    AnswerModalWith(VK_RETURN, [&](TForm&) {
        Check("the message box");
        inspected = true;
    });
    Key('H', kmAlt);
    Check("Alt+H");
    Key(VK_END);
    Check("End on About");
    Key(VK_RETURN);
    Check("the message box answered");
    EXPECT_TRUE(inspected);
}

TEST_F(AccessibleModelTest, ChangedItemsOfAnOpenMenu) {
    RightClick(Find<TControl>("Panel1"));
    Check("the tool menu");
    const MenuLevelInfo tool = MenuSystem::Get().Level(0);
    ASSERT_TRUE(tool.layout);
    TMenuItem* first = nullptr;
    for (const MenuSlot& s : tool.layout->slots)
        if (!s.item->IsLine()) {
            first = s.item;
            break;
        }
    ASSERT_NE(first, nullptr);
    first->SetCaption("Now &renamed");
    first->SetChecked(!first->Checked());
    Pump();
    Check("an item renamed and checked while open");
    Form1->Menu()->Items()->Items(0)->SetCaption("&Fichier");
    Pump();
    Check("a bar item renamed");
}

// Controls made, moved and freed after the form is shown: the model follows them as a snapshot
// would and tells children-changed with the child and its index; a freed control is told defunct,
// and its node and id are gone.
TEST_F(AccessibleModelTest, FollowsControlsMadeMovedAndFreedAtRunTime) {
    Check("at the start");
    const std::uint32_t frame = IdOf(Form1);
    auto* panel = new TPanel(Form1);
    panel->SetCaption("Made at run time");
    panel->SetBounds(8, 300, 200, 60);
    panel->SetParent(Form1);
    Pump();
    std::vector<AccessibleEvent> events = Check("a panel made");
    // Nodes are looked up anew after each step: a step may replace them.
    const std::uint32_t panelId = IdOf(panel);
    ASSERT_NE(Tree().Find(panelId), nullptr);
    EXPECT_EQ(Tree().Find(panelId)->Role, AccessibleRole::Panel);
    int added = IndexOf(events, AccessibleEvent::Type::ChildAdded, frame, panelId);
    ASSERT_GE(added, 0);
    EXPECT_EQ(events[static_cast<std::size_t>(added)].Index, Tree().IndexInParent(*Tree().Find(panelId)));

    // A button made by a click's handler, inside the panel.
    TButton* made2 = nullptr;
    Find<TButton>("Button1")->SetOnClick(TNotifyEvent::FromCallable([&](TObject*) {
        made2 = new TButton(Form1);
        made2->SetCaption("&Press");
        made2->SetBounds(4, 4, 80, 24);
        made2->SetParent(panel);
    }));
    ASSERT_TRUE(DoAccessibleAction(Tree(), IdOf(Find<TButton>("Button1"))));
    Pump();
    ASSERT_NE(made2, nullptr);
    events = Check("a button made in a click");
    const std::uint32_t button = IdOf(made2);
    ASSERT_NE(Tree().Find(button), nullptr);
    EXPECT_EQ(Tree().Find(button)->Name, "Press");
    EXPECT_EQ(Tree().Find(button)->Parent, panelId);
    added = IndexOf(events, AccessibleEvent::Type::ChildAdded, panelId, button);
    ASSERT_GE(added, 0);
    EXPECT_EQ(events[static_cast<std::size_t>(added)].Index, 0);

    // Moved to the form: it leaves the panel, then comes to the frame.
    made2->SetParent(Form1);
    Pump();
    events = Check("the button moved to the form", false);
    const int left = IndexOf(events, AccessibleEvent::Type::ChildRemoved, panelId, button);
    const int came = IndexOf(events, AccessibleEvent::Type::ChildAdded, frame, button);
    ASSERT_GE(left, 0);
    ASSERT_GT(came, left);
    EXPECT_EQ(events[static_cast<std::size_t>(left)].Index, 0);
    EXPECT_EQ(events[static_cast<std::size_t>(came)].Index, Tree().IndexInParent(*Tree().Find(button)));
    EXPECT_EQ(Tree().Find(button)->Parent, frame);

    // Freed: defunct, then gone from the frame at the place it had; its id is forgotten.
    const int place = Tree().IndexInParent(*Tree().Find(button));
    delete made2;
    Pump();
    events = Check("the button freed", false);
    const int defunct = static_cast<int>(std::find_if(events.begin(), events.end(), [&](const AccessibleEvent& e) {
                                             return e.Kind == AccessibleEvent::Type::StateChanged && e.Id == button && e.Detail == "defunct";
                                         }) - events.begin());
    const int gone = IndexOf(events, AccessibleEvent::Type::ChildRemoved, frame, button);
    ASSERT_GE(gone, 0);
    EXPECT_LT(defunct, gone);
    EXPECT_EQ(events[static_cast<std::size_t>(gone)].Index, place);
    EXPECT_EQ(Tree().Find(button), nullptr);
    EXPECT_EQ(live->model.Ids().Find(AccessibleKind::Control, made2), kNoAccessibleNode);

    // A panel freed with a label in it: the whole subtree goes, told once at its top.
    auto* label = new TLabel(Form1);
    label->SetCaption("Inside");
    label->SetParent(panel);
    Pump();
    Check("a label in the panel");
    const std::uint32_t labelId = IdOf(label);
    ASSERT_NE(Tree().Find(labelId), nullptr);
    delete panel;
    Pump();
    events = Check("the panel freed", false);
    EXPECT_EQ(Tree().Find(panelId), nullptr);
    EXPECT_EQ(Tree().Find(labelId), nullptr);
    EXPECT_GE(IndexOf(events, AccessibleEvent::Type::ChildRemoved, frame, panelId), 0);
    EXPECT_EQ(IndexOf(events, AccessibleEvent::Type::ChildRemoved, panelId, labelId), -1);
    delete label;
    Pump();
    Check("the label, freed without a parent");

    // A control made while nobody listens is there when the model is taken anew.
    live->model.MarkStale();
    auto* late = new TButton(Form1);
    late->SetCaption("Late");
    late->SetParent(Form1);
    live->model.Rebuild();
    ASSERT_NE(Tree().Find(AccessibleRole::PushButton, "Late"), nullptr);
}

} // namespace
} // namespace vb::demotest
