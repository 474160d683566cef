// The live accessible model against snapshots: told only by the forms' and the menu system's
// notifications, it must hold the same tree as a snapshot taken anew after each step, and give the
// same events as comparing the snapshots before and after it.
#include "tests/demo/DemoFixture.h"

#include "platform/accessibility/AccessibleTree.h"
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
    // After a step: the model's tree is the snapshot's, and its events are the snapshot diff's.
    void Check(const std::string& step) {
        SCOPED_TRACE(step);
        AccessibleTree now = AccessibleTree::Snapshot(live->model.Ids());
        const std::vector<AccessibleEvent> events = live->model.TakeEvents();
        EXPECT_EQ(Describe(live->model.Tree(), live->model.Tree().Root()), Describe(now, now.Root()));
        EXPECT_EQ(Keys(events), Keys(now.Diff(last)));
        steps += events.empty() ? 0 : 1;
        last = std::move(now);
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

} // namespace
} // namespace vb::demotest
