/*
 * Gathers the state of the running program into one ordered JSON value. DescribeState calls the
 * Describe functions one after another and adds the scheme name, the shown messages, the time and
 * the cursor itself. Windows and menu items are read from the desktop, the application's forms and
 * the shared MenuSystem, and the report namespace builds the basic JSON of each; controls and
 * images come from the control report. Nothing is cached between the parts, so they describe one
 * moment only if no messages are handled between the calls.
 */
#include "drive/play/StateReport.h"

#include "drive/play/ControlReport.h"

#include "drive/report/WindowReport.h"

#include "components/Velbrant.h"
#include "platform/accessibility/AccessibleTree.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/forms/Control.h"
#include "platform/forms/Form.h"
#include "platform/forms/Properties.h"
#include "platform/menus/MenuLayout.h"
#include "platform/menus/MenuSystem.h"
#include "platform/windows/Windows.h"

#include <algorithm>

namespace vb::play {
namespace {

using json = nlohmann::ordered_json;

// The size given to GetWindowTextA counts the terminating null but its result does not, so the
// buffer is one character longer than the text. For "Open" the length is 4, the buffer holds 5 and
// the last resize goes back to 4. A result below zero gives an empty title.
std::string windowTitle(HWND Window) {
    const int length = GetWindowTextLengthA(Window);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int got = GetWindowTextA(Window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(got, 0)));
    return text;
}

// DescribeWindows leaves these windows out of its first pass because its second pass lists them
// with level and parent. Without the test, a visible menu window among the top-level windows would
// be reported twice.
bool menuWindow(HWND Window) {
    MenuSystem& menus = MenuSystem::Get();
    for (int i = 0; i < menus.LevelCount(); ++i)
        if (menus.Level(i).window == Window) return true;
    return false;
}

// Style names only the styles that are set, in the order tested here: a bold, underlined font
// gives ["fsBold", "fsUnderline"], a plain one an empty array.
json fontToJson(TFont* Font) {
    json style = json::array();
    const TFontStyles s = Font->Style();
    if (s.Contains(fsBold)) style.push_back("fsBold");
    if (s.Contains(fsItalic)) style.push_back("fsItalic");
    if (s.Contains(fsUnderline)) style.push_back("fsUnderline");
    if (s.Contains(fsStrikeOut)) style.push_back("fsStrikeOut");
    return {{"Name", Font->Name()}, {"Height", Font->Height()}, {"Style", style}};
}

} // namespace

json DescribeWindows(Desktop& D, TApplication& App) {
    json windows = json::array();
    const std::vector<TForm*> shown = ShownForms(App);
    // Top-level windows bottom to top, menu windows after them level by level.
    for (HWND window : D.TopLevelWindows()) {
        if (!IsWindowVisible(window) || menuWindow(window)) continue;
        // A visible window that belongs to no shown form is still reported, as kind "window" with
        // modal false and null for name and class.
        auto it = std::find_if(shown.begin(), shown.end(), [&](TForm* f) { return f->Handle() == window; });
        TForm* form = it == shown.end() ? nullptr : *it;
        json w = report::DescribeWindow(window, form ? "form" : "window");
        w["title"] = windowTitle(window);
        w["modal"] = form ? form->Modal() : false;
        w["name"] = form ? json(form->Name()) : json(nullptr);
        w["class"] = form ? json(form->ClassName()) : json(nullptr);
        windows.push_back(std::move(w));
    }
    MenuSystem& menus = MenuSystem::Get();
    // The kind follows from the tracking menu, not from the level, so a submenu below a main
    // menu's drop-down is a "dropdown" too.
    const char* kind = Is<TMainMenu>(menus.TrackingMenu()) ? "dropdown" : "popup";
    for (int i = 0; i < menus.LevelCount(); ++i) {
        const MenuLevelInfo level = menus.Level(i);
        json w = report::DescribeWindow(level.window, kind);
        w["title"] = windowTitle(level.window);
        w["modal"] = false;
        w["level"] = i;
        const TMenuItem* parent = level.parent;
        // A level that has no parent item, or whose parent is the menu's root item, gets null
        // instead of a name.
        w["parent"] = parent && !parent->RootOfMenu() ? json(parent->Name()) : json(nullptr);
        windows.push_back(std::move(w));
    }
    return windows;
}

json DescribeMenuItems() {
    json items = json::array();
    MenuSystem& menus = MenuSystem::Get();
    TMenu* menu = menus.TrackingMenu();
    for (int i = 0; i < menus.LevelCount(); ++i) {
        const MenuLevelInfo level = menus.Level(i);
        if (!level.layout) continue;
        for (std::size_t s = 0; s < level.layout->slots.size(); ++s) {
            const MenuSlot& slot = level.layout->slots[s];
            TMenuItem* item = slot.item;
            // The index of the slot in the layout, not the item's index in its parent, is what
            // OpenItemRect takes and what level.selected is compared with.
            items.push_back(report::DescribeMenuItem(item, level.window, menus.OpenItemRect(i, static_cast<int>(s)),
                                                   TSize{slot.rect.Width(), slot.rect.Height()},
                                                   report::ItemCarriesBar(menu, item), i, level.selected == static_cast<int>(s)));
        }
    }
    return items;
}

json DescribeBarComponents(TApplication& App) {
    json components = json::object();
    for (TForm* form : FormsOf(App)) {
        for (int i = 0; i < form->ComponentCount(); ++i) {
            auto* menu = As<TMenu>(form->Components(i));
            IVelbrantIntf* intf = menu ? GetMenuIntf(menu) : nullptr;
            if (!intf) continue;
            // The first menu of a name gets the plain key and a later one is qualified by its
            // form. With PopupMenu1 on Form1 and then on Form2, the keys are "PopupMenu1" and
            // "Form2.PopupMenu1", so the order of the forms decides which is which.
            const std::string key = components.contains(menu->Name()) ? form->Name() + "." + menu->Name() : menu->Name();
            components[key] = {{"class", menu->ClassName()},
                               {"form", form->Name()},
                               {"BufferValid", intf->GetBarProtected()->BufferValid()},
                               {"BarVisible", intf->GetBar()->Visible()},
                               {"UseSystemFont", intf->GetUseSystemFont()},
                               {"MenuFont", fontToJson(intf->GetMenuFont())}};
        }
    }
    return components;
}

json DescribeLaunches(Desktop& D) {
    json launched = json::array();
    // Launches are read from the headless backend; a desktop without one reports an empty array,
    // not null.
    if (HeadlessBackend* headless = HeadlessBackendOf(D))
        for (const LaunchRequest& request : headless->Launches()) launched.push_back(request.argv);
    return launched;
}

namespace {

// Walks the tree depth first, one JSON object per node. The keys description and text are left out
// when the node has none, while children is there even when empty. Each child id must be found in
// the same Tree, because the result of Find is dereferenced at once.
json DescribeAccessibleNode(const AccessibleTree& Tree, const AccessibleNode& N) {
    json node;
    node["role"] = AccessibleRoleName(N.Role);
    node["name"] = N.Name;
    if (!N.Description.empty()) node["description"] = N.Description;
    node["states"] = AccessibleStateNames(N.States);
    if (N.HasText) node["text"] = N.Text;
    json children = json::array();
    for (const std::uint32_t c : N.Children) children.push_back(DescribeAccessibleNode(Tree, *Tree.Find(c)));
    node["children"] = std::move(children);
    return node;
}

} // namespace

json DescribeAccessible() {
    AccessibleIds ids;
    const AccessibleTree tree = AccessibleTree::Snapshot(ids);
    return DescribeAccessibleNode(tree, tree.Root());
}

json DescribeState(Desktop& D, TApplication& App) {
    json report;
    // The JSON type keeps keys in the order they are first assigned, so the order of these
    // statements is the order in the dump.
    report["scheme"] = D.Look().Colors.Name;
    report["windows"] = DescribeWindows(D, App);
    report["items"] = DescribeMenuItems();
    report["controls"] = DescribeControls(App);
    report["components"] = DescribeBarComponents(App);
    json images = DescribeImages(App);
    // Copied out before images is moved into the report below; after the move there would be
    // nothing left to look up.
    report["image1"] = images.contains("Image1") ? images["Image1"] : json(nullptr);
    report["images"] = std::move(images);
    report["messages"] = App.ShownMessages();
    report["launched"] = DescribeLaunches(D);
    report["accessible"] = DescribeAccessible();
    report["time"] = D.Now();
    TPoint cursor{};
    GetCursorPos(&cursor);
    // Two numbers in braces make the array [X, Y]. Braces become an object only when each element
    // is a pair that starts with a string, as in fontToJson.
    report["cursor"] = {cursor.X, cursor.Y};
    return report;
}

} // namespace vb::play
