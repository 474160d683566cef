// The bar menu components in form files: what a default component stores, every setting read
// and written back identically, events bound by name, pictures, handlers after loading, bad input.
#include "components/Velbrant.h"
#include "tests/components/PaintFixture.h"
#include "tests/components/TestForm.h"
#include "platform/core/Exceptions.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/Properties.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DrawingState.h"
#include "platform/gdi/GraphicsObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vb {
namespace {

using test::Read;
using test::RegisterTestForm;
using test::TBarTestForm;

// Checks that the menu components survive the trip between objects and form text. Most tests take
// a text, or write one from a form built in code, read it into a new test form, look components up
// by name with this helper, and compare the getters and the text written again. Since that
// comparison is exact, the text constants must keep the writer's property order and leave out
// whatever equals its default. Other tests follow event handlers from loading to opening, check
// the messages for bad lines, and open a popup whose integers lie at the ends of their range.
template <class T>
T* Find(TComponent* form, const std::string& name) {
    return As<T>(form->FindComponent(name));
}

// What a component writes when it keeps every default: the framework's OwnerDraw, which the
// component sets, and the properties that have no default (fonts and the separator caption colour).
const char* const kDefaults = R"(object Form1: TBarTestForm
  object PopupMenu1: TKvBarPopupMenu
    OwnerDraw = True
    Bar.BarCaption.Font.Charset = DEFAULT_CHARSET
    Bar.BarCaption.Font.Color = clWhite
    Bar.BarCaption.Font.Height = -19
    Bar.BarCaption.Font.Name = 'Tahoma'
    Bar.BarCaption.Font.Style = [fsBold, fsItalic]
    Separators.CaptionColor = clGray
    Separators.Font.Charset = DEFAULT_CHARSET
    Separators.Font.Color = clWindowText
    Separators.Font.Height = -11
    Separators.Font.Name = 'Tahoma'
    Separators.Font.Style = []
    MenuFont.Charset = DEFAULT_CHARSET
    MenuFont.Color = clWindowText
    MenuFont.Height = -11
    MenuFont.Name = 'Tahoma'
    MenuFont.Style = []
  end
  object MainMenu1: TKvBarMainMenu
    OwnerDraw = True
    Bar.BarCaption.Font.Charset = DEFAULT_CHARSET
    Bar.BarCaption.Font.Color = clWhite
    Bar.BarCaption.Font.Height = -19
    Bar.BarCaption.Font.Name = 'Tahoma'
    Bar.BarCaption.Font.Style = [fsBold, fsItalic]
    Separators.CaptionColor = clGray
    Separators.Font.Charset = DEFAULT_CHARSET
    Separators.Font.Color = clWindowText
    Separators.Font.Height = -11
    Separators.Font.Name = 'Tahoma'
    Separators.Font.Style = []
    MenuFont.Charset = DEFAULT_CHARSET
    MenuFont.Color = clWindowText
    MenuFont.Height = -11
    MenuFont.Name = 'Tahoma'
    MenuFont.Style = []
  end
end
)";

// Works in both directions: components built in code must write exactly this text, and components
// read from it must write it again, so neither construction nor reading may leave a setting away
// from its default.
TEST(FormFiles, ADefaultComponentStoresOnlyWhatHasNoDefault) {
    RegisterTestForm();
    TBarTestForm form(nullptr);
    form.SetName("Form1");
    (new TKvBarPopupMenu(&form))->SetName("PopupMenu1");
    (new TKvBarMainMenu(&form))->SetName("MainMenu1");
    EXPECT_EQ(WriteComponent(&form), kDefaults);
    // Storing reads the pictures, which creates their bitmaps; an empty bitmap stores nothing.
    EXPECT_TRUE(Find<TKvBarPopupMenu>(&form, "PopupMenu1")->Bar()->BarPicture()->PictureAllocated());

    // Reading assigns the fonts, OwnerDraw and the caption colour explicitly. None of these
    // assignments may make a further property count as changed, or the second text would be longer
    // than the first.
    auto read = Read(kDefaults);
    ASSERT_TRUE(read);
    EXPECT_EQ(WriteComponent(read.get()), kDefaults);
}

// A new component already has OwnerDraw switched on, so a False that was left out of the text
// would come back as True. The writer therefore has to store it for both kinds of menu.
TEST(FormFiles, OwnerDrawSwitchedOffReadsBackSwitchedOff) {
    RegisterTestForm();
    TBarTestForm form(nullptr);
    form.SetName("Form1");
    auto* popup = new TKvBarPopupMenu(&form);
    popup->SetName("PopupMenu1");
    auto* main = new TKvBarMainMenu(&form);
    main->SetName("MainMenu1");
    popup->SetOwnerDraw(false);
    main->SetOwnerDraw(false);
    const std::string text = WriteComponent(&form);
    // This search is satisfied by one of the two menus alone; the getters of the form read back
    // below cover each of them.
    EXPECT_NE(text.find("OwnerDraw = False"), std::string::npos) << text;
    auto read = Read(text);
    ASSERT_TRUE(read);
    EXPECT_FALSE(Find<TKvBarPopupMenu>(read.get(), "PopupMenu1")->OwnerDraw());
    EXPECT_FALSE(Find<TKvBarMainMenu>(read.get(), "MainMenu1")->OwnerDraw());
    EXPECT_EQ(WriteComponent(read.get()), text);
}

// Every setting away from its default, in the order the writer uses.
const char* const kEverything = R"(object Form1: TBarTestForm
  object PopupMenu1: TKvBarPopupMenu
    OwnerDraw = True
    Bar.Border = clBlack
    Bar.GradientStart = clNavy
    Bar.GradientEnd = $00FF8000
    Bar.Width = 40
    Bar.Space = 3
    Bar.Visible = False
    Bar.Side = sRight
    Bar.BarPicture.Transparent = False
    Bar.BarPicture.OffsetX = -2
    Bar.BarPicture.OffsetY = 5
    Bar.BarPicture.VertAlignment = vaMiddle
    Bar.BarPicture.HorzAlignment = haRight
    Bar.BarBackPicture.OffsetX = 1
    Bar.BarBackPicture.VertAlignment = vaBottom
    Bar.BarBackPicture.HorzAlignment = haCenter
    Bar.BarBackPicture.DrawStyle = dsTile
    Bar.BarCaption.Font.Charset = DEFAULT_CHARSET
    Bar.BarCaption.Font.Color = clYellow
    Bar.BarCaption.Font.Height = -16
    Bar.BarCaption.Font.Name = 'DejaVu Sans'
    Bar.BarCaption.Font.Style = [fsBold]
    Bar.BarCaption.ShadowColor = clBlack
    Bar.BarCaption.HighlightColor = clWhite
    Bar.BarCaption.Depth = 2
    Bar.BarCaption.Caption = 'Velbrant'
    Bar.BarCaption.OffsetY = 10
    Bar.BarCaption.Alignment = vaTop
    Bar.BarCaption.Direction = dUpToDown
    Separators.CaptionColor = clMaroon
    Separators.Font.Charset = DEFAULT_CHARSET
    Separators.Font.Color = clRed
    Separators.Font.Height = -12
    Separators.Font.Name = 'Liberation Sans'
    Separators.Font.Style = [fsItalic]
    Separators.Alignment = taCenter
    Separators.SeparatorStyle = ssCaption
    Separators.UseSystemFont = False
    MenuFont.Charset = DEFAULT_CHARSET
    MenuFont.Color = clBlue
    MenuFont.Height = -13
    MenuFont.Name = 'DejaVu Sans'
    MenuFont.Style = []
    UseSystemFont = False
    OnBeforeDrawBar = BeforeDrawBar
    OnAdvancedBeforeDrawBar = AdvancedBeforeDrawBar
    OnAfterDrawBar = AfterDrawBar
    object mnuFirst: TMenuItem
      Caption = 'First'
      OnAdvancedDrawItem = CustomDraw
    end
    object mnuSecond: TMenuItem
      Caption = 'Second'
      object mnuSub: TMenuItem
        Caption = 'Sub'
      end
    end
  end
  object MainMenu1: TKvBarMainMenu
    OwnerDraw = True
    Bar.Side = sRight
    Bar.BarBackPicture.Transparent = False
    Bar.BarBackPicture.DrawStyle = dsStretch
    Bar.BarCaption.Font.Charset = DEFAULT_CHARSET
    Bar.BarCaption.Font.Color = clWhite
    Bar.BarCaption.Font.Height = -19
    Bar.BarCaption.Font.Name = 'Tahoma'
    Bar.BarCaption.Font.Style = [fsBold, fsItalic]
    Bar.BarCaption.Caption = 'Main'
    Separators.CaptionColor = clGray
    Separators.Font.Charset = DEFAULT_CHARSET
    Separators.Font.Color = clWindowText
    Separators.Font.Height = -11
    Separators.Font.Name = 'Tahoma'
    Separators.Font.Style = []
    Separators.SeparatorStyle = ssShortLine
    MenuFont.Charset = DEFAULT_CHARSET
    MenuFont.Color = clWindowText
    MenuFont.Height = -11
    MenuFont.Name = 'Tahoma'
    MenuFont.Style = []
    object mnuFile: TMenuItem
      Caption = '&File'
      object mnuOpen: TMenuItem
        Caption = '&Open'
        OnDrawItem = PlainDraw
      end
      object mnuSave: TMenuItem
        Caption = '&Save'
        OnMeasureItem = CustomMeasure
      end
    end
    object mnuEdit: TMenuItem
      Caption = '&Edit'
      object mnuCut: TMenuItem
        Caption = 'Cu&t'
      end
    end
  end
end
)";

// The getters are checked before the text because a round trip alone could hide a mistake: a value
// put into the wrong property on reading and taken from the same wrong property on writing would
// still give identical text.
TEST(FormFiles, EverySettingIsReadAndWrittenBackIdentically) {
    auto form = Read(kEverything);
    ASSERT_TRUE(form);
    auto* popup = Find<TKvBarPopupMenu>(form.get(), "PopupMenu1");
    ASSERT_NE(popup, nullptr);
    TKvBar* bar = popup->Bar();
    EXPECT_EQ(bar->Border(), clBlack);
    EXPECT_EQ(bar->GradientStart(), clNavy);
    // The text has this colour as the number $00FF8000 where its neighbours use names, so both
    // notations pass through the reader here and have to come out of the writer unchanged.
    EXPECT_EQ(bar->GradientEnd(), 0xFF8000u);
    EXPECT_EQ(bar->Width(), 40);
    EXPECT_EQ(bar->Space(), 3);
    EXPECT_FALSE(bar->Visible());
    EXPECT_EQ(bar->Side(), sRight);
    EXPECT_FALSE(bar->BarPicture()->Transparent());
    EXPECT_EQ(bar->BarPicture()->OffsetX(), -2);
    EXPECT_EQ(bar->BarPicture()->OffsetY(), 5);
    EXPECT_EQ(bar->BarPicture()->VertAlignment(), vaMiddle);
    EXPECT_EQ(bar->BarPicture()->HorzAlignment(), haRight);
    EXPECT_EQ(bar->BarBackPicture()->OffsetX(), 1);
    EXPECT_EQ(bar->BarBackPicture()->VertAlignment(), vaBottom);
    EXPECT_EQ(bar->BarBackPicture()->HorzAlignment(), haCenter);
    EXPECT_EQ(bar->BarBackPicture()->DrawStyle(), dsTile);
    TKvBarCaption* caption = bar->BarCaption();
    EXPECT_EQ(caption->Font()->Name(), "DejaVu Sans");
    EXPECT_EQ(caption->Font()->Height(), -16);
    EXPECT_EQ(caption->Font()->Color(), clYellow);
    EXPECT_EQ(caption->Font()->Style(), TFontStyles{fsBold});
    EXPECT_EQ(caption->ShadowColor(), clBlack);
    EXPECT_EQ(caption->HighlightColor(), clWhite);
    EXPECT_EQ(caption->Depth(), 2);
    EXPECT_EQ(caption->Caption(), "Velbrant");
    EXPECT_EQ(caption->OffsetY(), 10);
    EXPECT_EQ(caption->Alignment(), vaTop);
    EXPECT_EQ(caption->Direction(), dUpToDown);
    TKvSeparators* separators = popup->Separators();
    EXPECT_EQ(separators->CaptionColor(), clMaroon);
    EXPECT_EQ(separators->Font()->Name(), "Liberation Sans");
    EXPECT_EQ(separators->Alignment(), taCenter);
    EXPECT_EQ(separators->SeparatorStyle(), ssCaption);
    EXPECT_FALSE(separators->UseSystemFont());
    EXPECT_EQ(popup->MenuFont()->Color(), clBlue);
    EXPECT_FALSE(popup->UseSystemFont());

    // The main menu changes fewer settings, and partly different ones: here the back picture is
    // opaque, in the popup it was the bar picture. A reader that mixed up the two components or
    // the two pictures would fail on one of them.
    auto* mainMenu = Find<TKvBarMainMenu>(form.get(), "MainMenu1");
    ASSERT_NE(mainMenu, nullptr);
    EXPECT_EQ(mainMenu->Bar()->Side(), sRight);
    EXPECT_FALSE(mainMenu->Bar()->BarBackPicture()->Transparent());
    EXPECT_EQ(mainMenu->Bar()->BarBackPicture()->DrawStyle(), dsStretch);
    EXPECT_EQ(mainMenu->Bar()->BarCaption()->Caption(), "Main");
    EXPECT_EQ(mainMenu->Separators()->SeparatorStyle(), ssShortLine);

    // Covers what has no getter check above, such as the nested items, their captions and the
    // names of the event methods. A new stored property with a value away from its default has to
    // be added to the text at the place where the writer puts it.
    EXPECT_EQ(WriteComponent(form.get()), kEverything);
}

// Calls the events through the menu's interface instead of painting, so it needs no desktop. The
// second argument is null in all three calls, which means the test form's handlers must not use
// it.
TEST(FormFiles, StoredEventsBindTheFormsMethods) {
    auto form = Read(kEverything);
    ASSERT_TRUE(form);
    auto* popup = Find<TKvBarPopupMenu>(form.get(), "PopupMenu1");
    IVelbrantIntf* intf = GetMenuIntf(popup);
    // Both variables start with the value that the handlers are expected to change; without a
    // bound handler they would keep it and the checks below would fail.
    bool defaultDraw = true;
    TBarParts parts = AllBarParts;
    intf->GetOnBeforeDrawBar()(popup, nullptr, TRect{}, defaultDraw);
    intf->GetOnAdvancedBeforeDrawBar()(popup, nullptr, TRect{}, parts);
    intf->GetOnAfterDrawBar()(popup, nullptr, TRect{});
    EXPECT_EQ(form->Calls, 3);
    EXPECT_FALSE(defaultDraw);
    // The parts went in as AllBarParts and come back as these three, so the handler works on the
    // caller's set by reference and not on a copy.
    EXPECT_EQ(parts, (TBarParts{bpGradient, bpPicture, bpBackPicture}));
    auto* mainMenu = Find<TKvBarMainMenu>(form.get(), "MainMenu1");
    // The text of the main menu names no bar events, so its event must be empty: the popup's
    // handlers may not spread to the other menu on the same form.
    EXPECT_FALSE(mainMenu->OnBeforeDrawBar());
}

// The component fills in its own measure and draw handlers only where an item has none from the
// form, and it decides the two separately. The main menu has done so by the end of loading, the
// popup does it when its handle is rebuilt. Both states are compared with the handlers that the
// components give out.
TEST(FormFiles, HandlersAfterLoading) {
    auto form = Read(kEverything);
    ASSERT_TRUE(form);
    auto* mainMenu = Find<TKvBarMainMenu>(form.get(), "MainMenu1");
    auto mainMeasure = mainMenu->MeasureItemHandler();
    auto mainDraw = mainMenu->AdvancedDrawItemHandler();
    // The main menu installed over its whole tree when loading ended, keeping the form's handlers.
    for (const char* name : {"mnuFile", "mnuEdit", "mnuCut"}) {
        auto* item = Find<TMenuItem>(form.get(), name);
        EXPECT_EQ(item->OnMeasureItem(), mainMeasure) << name;
        EXPECT_EQ(item->OnAdvancedDrawItem(), mainDraw) << name;
    }
    auto* open = Find<TMenuItem>(form.get(), "mnuOpen");
    EXPECT_EQ(open->OnMeasureItem(), mainMeasure);
    // The item has a plain OnDrawItem from the form. The component counts that as custom drawing
    // and leaves OnAdvancedDrawItem empty, yet still installs its measure handler.
    EXPECT_FALSE(open->OnAdvancedDrawItem());
    EXPECT_EQ(open->OnDrawItem(), TMenuDrawItemEvent::Bind<&TBarTestForm::PlainDraw>(form.get()));
    auto* save = Find<TMenuItem>(form.get(), "mnuSave");
    // The reverse of the item before: its own measure handler stays, and since it has no draw
    // handler of either kind it gets the component's.
    EXPECT_EQ(save->OnMeasureItem(), TMenuMeasureItemEvent::Bind<&TBarTestForm::CustomMeasure>(form.get()));
    EXPECT_EQ(save->OnAdvancedDrawItem(), mainDraw);

    // The popup's items were attached while it was loading: they have nothing until it opens.
    auto* popup = Find<TKvBarPopupMenu>(form.get(), "PopupMenu1");
    auto* first = Find<TMenuItem>(form.get(), "mnuFirst");
    auto* second = Find<TMenuItem>(form.get(), "mnuSecond");
    auto* sub = Find<TMenuItem>(form.get(), "mnuSub");
    EXPECT_FALSE(first->OnMeasureItem());
    // The one handler that is present came from the form file. It must be the same after the
    // rebuild below, when the empty measure event beside it has been filled.
    EXPECT_EQ(first->OnAdvancedDrawItem(), TAdvancedMenuDrawItemEvent::Bind<&TBarTestForm::CustomDraw>(form.get()));
    EXPECT_FALSE(second->OnAdvancedDrawItem());
    EXPECT_FALSE(sub->OnMeasureItem());
    // One call on the root is enough for the whole tree: the checks after it include mnuSub, which
    // lies a level deeper, inside mnuSecond.
    popup->Items()->RebuildHandle(); // the first step of opening it
    auto popupMeasure = popup->MeasureItemHandler();
    auto popupDraw = popup->AdvancedDrawItemHandler();
    EXPECT_EQ(first->OnMeasureItem(), popupMeasure);
    EXPECT_EQ(first->OnAdvancedDrawItem(), TAdvancedMenuDrawItemEvent::Bind<&TBarTestForm::CustomDraw>(form.get()));
    EXPECT_EQ(second->OnAdvancedDrawItem(), popupDraw);
    EXPECT_EQ(sub->OnMeasureItem(), popupMeasure);

    // The items are owned by the form, not by their menu, and still find their component.
    EXPECT_EQ(first->Owner(), form.get());
    // The nested item must lead to the popup, and an item of the other tree to the main menu,
    // although both have the same owner. The owner therefore cannot tell which component an item
    // belongs to.
    EXPECT_EQ(GetItemIntf(sub), GetMenuIntf(popup));
    EXPECT_EQ(GetItemIntf(open), GetMenuIntf(mainMenu));
}

TEST(FormFiles, PicturesKeepTheirPixelsAndTransparency) {
    DrawingState drawing; // draws the picture on a bitmap's canvas, without a desktop
    RegisterTestForm();
    TBarTestForm form(nullptr);
    form.SetName("Form1");
    auto* popup = new TKvBarPopupMenu(&form);
    popup->SetName("PopupMenu1");
    TBitmap image(4, 3);
    // Red grows by 60 with x and blue by 90 with y, up to 180 each, so all twelve pixels differ.
    // Swapped rows, columns or colour channels cannot go unnoticed, and no value exceeds a byte.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) image.Canvas()->SetPixel(x, y, RGB(static_cast<std::uint8_t>(x * 60), 0, static_cast<std::uint8_t>(y * 90)));
    // The same local bitmap goes into both pictures and is read again at the end for comparison,
    // so neither component may take ownership of it or change its pixels.
    popup->Bar()->BarPicture()->SetPicture(&image);
    // Set before the picture on purpose of order: the bitmap assigned on the next line must take
    // over the False already stored here. The other picture keeps its default, True.
    popup->Bar()->BarBackPicture()->SetTransparent(false);
    popup->Bar()->BarBackPicture()->SetPicture(&image);
    const std::string text = WriteComponent(&form);
    EXPECT_NE(text.find("Bar.BarPicture.Picture.Data = {"), std::string::npos);
    EXPECT_NE(text.find("Bar.BarBackPicture.Picture.Data = {"), std::string::npos);

    auto read = Read(text);
    ASSERT_TRUE(read);
    auto* readPopup = Find<TKvBarPopupMenu>(read.get(), "PopupMenu1");
    struct Case {
        TKvBarPicture* picture;
        bool transparent;
    };
    // Pairs each picture with the transparency it was written with, one default and one changed,
    // so that both outcomes go through the same checks.
    const Case cases[] = {{readPopup->Bar()->BarPicture(), true}, {readPopup->Bar()->BarBackPicture(), false}};
    for (const Case& c : cases) {
        TBitmap* p = c.picture->Picture();
        ASSERT_EQ(p->Width(), 4);
        ASSERT_EQ(p->Height(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(p->Canvas()->Pixel(x, y), image.Canvas()->Pixel(x, y));
        EXPECT_EQ(c.picture->Transparent(), c.transparent);
        // The setting exists twice, on the component and on the bitmap it holds, and the two have
        // to agree after reading.
        EXPECT_EQ(p->Transparent(), c.transparent);
        EXPECT_EQ(p->TransparentMode(), tmAuto);
    }
    EXPECT_EQ(WriteComponent(read.get()), text);
}

// Each case puts one faulty line into an otherwise valid form and expects a read error that starts
// with the file name and line number. The cases cover unknown names, an unknown enumeration value,
// an integer one past the largest, values of the wrong type, picture data of only three bytes, and
// members that form files may not set.
TEST(FormFiles, BadSettingsAreReportedWithTheirLine) {
    struct Case {
        const char* line;
        const char* message;
    };
    // Where only the position is given, the wording that follows is left open; for a property that
    // does not exist, its full dotted name must appear in the message.
    const Case cases[] = {
        {"Bar.Widht = 3", "test.vfm:3: Property Bar.Widht does not exist"},
        {"Bar.Side = sMiddle", "test.vfm:3: "},
        {"Bar.Width = 2147483648", "test.vfm:3: "},
        {"Bar.Visible = 1", "test.vfm:3: "},
        {"Separators.SeparatorStyle = ssNormalx", "test.vfm:3: "},
        {"Bar.BarCaption.Caption = 12", "test.vfm:3: "},
        {"Bar.BarPicture.Picture.Data = {424D00}", "test.vfm:3: "},
        {"Bar.BarProtected.BarHeight = 3", "test.vfm:3: Property Bar.BarProtected.BarHeight does not exist"},
        {"Separators.GradientEnd = clRed", "test.vfm:3: Property Separators.GradientEnd does not exist"},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("object Form1: TBarTestForm\n  object PopupMenu1: TKvBarPopupMenu\n    ") +
                                 c.line + "\n  end\nend\n";
        // Stays in place if the read succeeds, so a bad setting that is silently accepted fails
        // the comparison with a readable text. Exceptions of another type are not caught here and
        // fail the test as well.
        std::string message = "(nothing raised)";
        try {
            auto form = Read(text);
        } catch (const EReadError& e) {
            message = e.Message();
        }
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << c.line << " gave: " << message;
    }
}

} // namespace
} // namespace vb

// ---- Extreme settings read from a form file ----

namespace vb {
namespace {

// Adds nothing of its own; the base fixture supplies the opening, slot counting and closing of
// menus that the test below relies on.
struct ExtremeSettings : painttest::PaintDesktop {};

// Builds a form in which eight integer settings share one value, so that sums of several extremes
// are met and not just a single one. The caption, its shadow and highlight, the border and the
// tiled style are set as well, to bring more of the drawing code into play. The value is inserted
// as plain text and must be a decimal integer.
std::string FormWith(const std::string& value) {
    return "object Form1: TBarTestForm\n"
           "  object PopupMenu1: TKvBarPopupMenu\n"
           "    OwnerDraw = True\n"
           "    Bar.Border = clRed\n"
           "    Bar.Width = " + value + "\n"
           "    Bar.Space = " + value + "\n"
           "    Bar.BarPicture.OffsetX = " + value + "\n"
           "    Bar.BarPicture.OffsetY = " + value + "\n"
           "    Bar.BarBackPicture.OffsetX = " + value + "\n"
           "    Bar.BarBackPicture.OffsetY = " + value + "\n"
           "    Bar.BarBackPicture.DrawStyle = dsTile\n"
           "    Bar.BarCaption.ShadowColor = clBlack\n"
           "    Bar.BarCaption.HighlightColor = clWhite\n"
           "    Bar.BarCaption.Depth = " + value + "\n"
           "    Bar.BarCaption.Caption = 'Extreme'\n"
           "    Bar.BarCaption.OffsetY = " + value + "\n"
           "    Bar.BarCaption.Alignment = vaMiddle\n"
           "    Separators.SeparatorStyle = ssCaption\n"
           "    object mnuOne: TMenuItem\n"
           "      Caption = 'One'\n"
           "    end\n"
           "    object mnuLine: TMenuItem\n"
           "      Caption = '-'\n"
           "      Hint = 'Line'\n"
           "    end\n"
           "    object mnuTwo: TMenuItem\n"
           "      Caption = 'Two'\n"
           "    end\n"
           "  end\n"
           "end\n";
}

// Takes both ends of the 32-bit range, a small negative number, zero and a large value that still
// fits. For each one the popup must open twice with its full set of items, and the form must then
// be written and read again without a change.
TEST_F(ExtremeSettings, APopupOpensWithExtremeIntegersFromAFormFile) {
    for (const char* value : {"-2147483648", "-50", "0", "100000000", "2147483647"}) {
        auto form = test::Read(FormWith(value));
        ASSERT_TRUE(form) << value;
        auto* popup = As<TKvBarPopupMenu>(form->FindComponent("PopupMenu1"));
        ASSERT_NE(popup, nullptr) << value;
        // The property gives back even -2147483648 exactly as it was read, so the setter does not
        // limit it. Code that calculates with the width has to cope with the full range itself.
        EXPECT_EQ(popup->Bar()->Width(), std::stoi(value));

        const HWND window = Open(*popup);
        EXPECT_NE(window, 0u) << value;
        // The separator counts as a slot too: two items and one line give 3, whatever the width of
        // the bar.
        EXPECT_EQ(SlotCount(), 3) << value;
        CloseMenus();
        // A second opening copies from the kept buffer.
        EXPECT_NE(Open(*popup), 0u) << value;
        CloseMenus();

        const std::string written = WriteComponent(form.get());
        // Opening the menu must not have altered the stored value. The line break at the end of
        // the search text keeps a longer number with the same first digits from matching. For 0
        // the line is expected as well, so zero cannot be the default depth.
        EXPECT_NE(written.find(std::string("Bar.BarCaption.Depth = ") + value + "\n"), std::string::npos) << written;
        // The first text may leave out settings that happen to equal their defaults, so it is not
        // compared with the input; it only has to reproduce itself.
        auto again = test::Read(written);
        ASSERT_TRUE(again) << value;
        EXPECT_EQ(WriteComponent(again.get()), written) << value;
    }
}

} // namespace
} // namespace vb
