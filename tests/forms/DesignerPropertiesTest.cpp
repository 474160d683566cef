// What the designer stores about a form and its components without windows, and the timer.
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/Properties.h"
#include "platform/forms/Timer.h"
#include "platform/menus/ImageList.h"
#include "platform/menus/Menus.h"
#include "platform/windows/Desktop.h"

#include <gtest/gtest.h>

namespace vb {
namespace {

// Drives a form read from text through a headless desktop, then checks its getters, its written
// text or the counters kept in this class. The handlers record what reached them, and
// FormCloseQuery also answers with mayClose. The form text binds them by name, so
// registerDesignerTestForm has to run before a text naming this class is read.
class TDesignerTestForm : public TForm {
    VB_CLASS(TDesignerTestForm, TForm)
public:
    using TForm::TForm;
    void TimerTick(TObject*) { ++ticks; }
    void FormCloseQuery(TObject*, bool& CanClose) {
        ++queries;
        CanClose = mayClose;
    }
    void FormResize(TObject*) { ++resizes; }
    void FormKeyPress(TObject*, char32_t& Key) { typed.push_back(Key); }
    std::u32string typed;
    int ticks = 0;
    int queries = 0;
    int resizes = 0;
    bool mayClose = false;
};

// Called at the start of the tests that use the form; the static local makes the registration run
// once per process however many of them run. The strings are the names that form texts use after
// OnTimer, OnResize and the like, so a handler renamed here must be renamed there too.
void registerDesignerTestForm() {
    static const bool registered = [] {
        RegisterClass<TDesignerTestForm, TForm>()
            .Method<&TDesignerTestForm::TimerTick>("TimerTick")
            .Method<&TDesignerTestForm::FormCloseQuery>("FormCloseQuery")
            .Method<&TDesignerTestForm::FormResize>("FormResize")
            .Method<&TDesignerTestForm::FormKeyPress>("FormKeyPress");
        return true;
    }();
    (void)registered;
}

// Compared character for character with the writer's output, so the order of the properties, the
// two-space indents and the final newline are part of the test. A property added here must stand
// where the writer puts it.
const char* const kDesignedForm = R"(object Form1: TDesignerTestForm
  Left = 0
  Top = 0
  Caption = 'Designer'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  ClientHeight = 200
  ClientWidth = 300
  OnCloseQuery = FormCloseQuery
  OnResize = FormResize
  OldCreateOrder = True
  Scaled = False
  DesignSize = (
    300
    200)
  PixelsPerInch = 120
  TextHeight = 16
  object MainMenu1: TMainMenu
    Left = 8
    Top = 8
    object File1: TMenuItem
      Caption = 'File'
    end
  end
  object ImageList1: TImageList
    Left = 40
    Top = 8
  end
  object Timer1: TTimer
    Interval = 50
    OnTimer = TimerTick
    Left = 72
    Top = 8
  end
end
)";

TEST(DesignerProperties, FormAndComponentPropertiesRoundTrip) {
    registerDesignerTestForm();
    // Declared before the form and therefore destroyed after it, so the desktop outlives the form
    // that uses it.
    auto desktop = CreateHeadlessDesktop();
    TDesignerTestForm form(nullptr);
    ReadComponent(&form, kDesignedForm, "Designed.vfm");
    EXPECT_TRUE(form.OldCreateOrder());
    EXPECT_FALSE(form.Scaled());
    EXPECT_EQ(form.DesignSize(), (std::vector<std::int64_t>{300, 200}));
    EXPECT_EQ(form.PixelsPerInch(), 120);
    EXPECT_EQ(form.TextHeight(), 16);
    EXPECT_EQ(form.FindComponent("MainMenu1")->DesignLeft(), 8);
    EXPECT_EQ(form.FindComponent("Timer1")->DesignLeft(), 72);
    // Equality of the whole text also covers what has no getter check above, such as the font, the
    // colour and the event names.
    EXPECT_EQ(WriteComponent(&form), kDesignedForm);

    // A design size is two sizes.
    try {
        ReadComponent(&form, "object Form1: TDesignerTestForm\n  DesignSize = (\n    1)\nend\n", "Size.vfm");
        ADD_FAILURE();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Size.vfm:2: Error reading Form1.DesignSize: A design size is a width and a height");
    }
}

// The designer keeps the place of a component without a window as unsigned 16-bit positions: one
// dragged off the form's left edge is at 65528.
TEST(DesignerProperties, PositionsOfComponentsWithoutAWindowAreUnsigned16Bit) {
    // 65528 is 65536 - 8, the unsigned form of -8. Both spellings are accepted and kept as they
    // were read; neither is turned into the other.
    const struct {
        const char* left;
        const char* top;
        const char* error; // null when read
    } cases[] = {
        {"65528", "65535", nullptr},
        {"-8", "0", nullptr}, // as our older files have it
        {"65536", "0", "Pos.vfm:2: Invalid property value 65536 for Images1.Left: the value must lie between -32768 and 65535"},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("object Images1: TImageList\n  Left = ") + c.left + "\n  Top = " + c.top +
                                 "\nend\n";
        TImageList list(nullptr);
        try {
            ReadComponent(&list, text, "Pos.vfm");
            EXPECT_EQ(c.error, nullptr) << c.left;
            EXPECT_EQ(list.DesignLeft(), std::stoi(c.left));
            const std::string written = WriteComponent(&list);
            // A Top of 0 is left out when written, so the "-8" case expects the text without that
            // line, while the "65528" case expects its input back unchanged.
            EXPECT_EQ(written, std::string(c.top) == "0" ? std::string("object Images1: TImageList\n  Left = ") + c.left + "\nend\n" : text);
        } catch (const EReadError& e) {
            // Stops the test before the comparison below, which must not build a string from a
            // null pointer.
            ASSERT_NE(c.error, nullptr) << e.Message();
            EXPECT_EQ(e.Message(), c.error);
        }
    }
}

TEST(DesignerProperties, TheTimerRunsOnTheDesktopsClockOnceLoaded) {
    registerDesignerTestForm();
    auto desktop = CreateHeadlessDesktop();
    TDesignerTestForm form(nullptr);
    ReadComponent(&form, kDesignedForm, "Designed.vfm");
    auto* timer = As<TTimer>(form.FindComponent("Timer1"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->Running());
    auto pump = [] {
        MSG msg;
        while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    };
    // 120 covers two intervals of 50, yet one tick is enough, so the test does not depend on
    // whether due ticks are merged into one message.
    desktop->AdvanceTime(120);
    pump();
    EXPECT_GE(form.ticks, 1);
    timer->SetEnabled(false);
    // Ten more intervals pass after the timer is disabled, and the count must stay where it was.
    const int ticks = form.ticks;
    desktop->AdvanceTime(500);
    pump();
    EXPECT_EQ(form.ticks, ticks);
    EXPECT_FALSE(timer->Running());
}

TEST(DesignerProperties, OnCloseQueryKeepsTheFormOpen) {
    registerDesignerTestForm();
    auto desktop = CreateHeadlessDesktop();
    TDesignerTestForm form(nullptr);
    ReadComponent(&form, kDesignedForm, "Designed.vfm");
    form.Show();
    form.Close();
    EXPECT_EQ(form.queries, 1);
    EXPECT_TRUE(form.Visible());
    // The first Close was refused because mayClose starts out false; the same call now hides the
    // form.
    form.mayClose = true;
    form.Close();
    EXPECT_FALSE(form.Visible());
}

TEST(DesignerProperties, OnKeyPressIsStoredAndSeesTheFormsCharacters) {
    registerDesignerTestForm();
    auto desktop = CreateHeadlessDesktop();
    TDesignerTestForm form(nullptr);
    const std::string text = "object Form1: TDesignerTestForm\n  OnKeyPress = FormKeyPress\n  KeyPreview = True\nend\n";
    ReadComponent(&form, text, "Keys.vfm");
    ASSERT_TRUE(form.OnKeyPress());
    EXPECT_TRUE(form.KeyPreview());
    const std::string written = WriteComponent(&form);
    // The indent and the newline are part of the search, so the whole line has to match.
    EXPECT_NE(written.find("  OnKeyPress = FormKeyPress\n"), std::string::npos) << written;
    EXPECT_NE(written.find("  KeyPreview = True\n"), std::string::npos) << written;
    form.Show();
    SetFocus(form.Handle());
    desktop->TypeText("ok");
    desktop->ProcessMessages();
    EXPECT_EQ(form.typed, U"ok");
}

} // namespace
} // namespace vb
