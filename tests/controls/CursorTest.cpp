// The pointer's shape follows the control under it: WM_SETCURSOR as the pointer moves, answered
// with the control's shown cursor, and set on the native window only when it changes.
#include "ControlsFixture.h"

#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Screen.h"
#include "platform/forms/StdCtrls.h"

namespace vb::test {
namespace {

class CursorTest : public ControlsFixture {
protected:
    CursorShape ShapeOverForm() {
        const auto* r = Backend().Find(desktop->NativeWindowOf(form->Handle()));
        return r ? r->cursor : CursorShape::None;
    }
    int ChangesOverForm() {
        const auto* r = Backend().Find(desktop->NativeWindowOf(form->Handle()));
        return r ? r->cursorChanges : -1;
    }
    void MoveOver(const TControl* control) {
        const TPoint p = control->ClientToScreen(Point(5, 5));
        desktop->MoveMouse(p.X, p.Y);
        Pump();
    }
};

TEST_F(CursorTest, ThePointerTakesTheShapeOfTheControlUnderIt) {
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 100, 24);
    auto* button = new TButton(form);
    button->SetParent(form);
    button->SetBounds(10, 50, 100, 24);
    auto* link = new TButton(form);
    link->SetParent(form);
    link->SetBounds(10, 90, 100, 24);
    link->SetCursor(crHandPoint);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(150, 10, 120, 120);
    panel->SetCursor(crCross);
    auto* inPanel = new TButton(form);
    inPanel->SetParent(panel);
    inPanel->SetBounds(10, 10, 60, 24);  // crDefault: the panel's
    auto* label = new TLabel(form);      // a graphic control: the form's window answers for it
    label->SetParent(form);
    label->SetBounds(10, 130, 100, 20);
    label->SetCursor(crHelp);
    ShowForm();

    struct Case {
        const char* what;
        const TControl* over;
        CursorShape shape;
    };
    const Case cases[] = {
        {"edit", edit, CursorShape::IBeam},
        {"button", button, CursorShape::Arrow},
        {"hand", link, CursorShape::Hand},
        {"parent's", inPanel, CursorShape::Cross},
        {"graphic", label, CursorShape::Help},
        {"form", form, CursorShape::Arrow},
    };
    for (const Case& c : cases) {
        MoveOver(c.over);
        EXPECT_EQ(ShapeOverForm(), c.shape) << c.what;
    }

    // Moving within one shape asks the native side nothing more.
    MoveOver(edit);
    const int changes = ChangesOverForm();
    const TPoint p = edit->ClientToScreen(Point(20, 8));
    desktop->MoveMouse(p.X, p.Y);
    Pump();
    EXPECT_EQ(ChangesOverForm(), changes);
    EXPECT_EQ(GetCursor(), IDC_IBEAM);

    // Screen.Cursor overrides every control, at once and as the pointer moves on.
    Screen().SetCursor(crHourGlass);
    Pump();
    EXPECT_EQ(ShapeOverForm(), CursorShape::Wait);
    for (const Case& c : cases) {
        MoveOver(c.over);
        EXPECT_EQ(ShapeOverForm(), CursorShape::Wait) << c.what;
    }
    Screen().SetCursor(crDefault);
    Pump();
    EXPECT_EQ(ShapeOverForm(), CursorShape::Arrow);  // over the form again
    MoveOver(edit);
    EXPECT_EQ(ShapeOverForm(), CursorShape::IBeam);
}

TEST_F(CursorTest, SystemCursorsLoadByIdOnly) {
    EXPECT_EQ(LoadCursorA(0, IDC_HAND), IDC_HAND);
    SetLastError(0);
    EXPECT_EQ(LoadCursorA(0, 12345), 0u);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(LoadCursorA(1, IDC_ARROW), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SystemCursorOf(crNone), 0u);
    EXPECT_EQ(SystemCursorOf(crHSplit), IDC_SIZEWE);
    EXPECT_EQ(SystemCursorOf(-30), IDC_ARROW);  // a number without a shape of its own
}

} // namespace
} // namespace vb::test
