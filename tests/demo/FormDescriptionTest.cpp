// The demo's form description: made again by the generator byte for byte, and holding every
// stored setting the demo relies on.
#include "tests/demo/DemoFixture.h"

#include "demo/art/DemoArt.h"
#include "demo/art/DemoForm.h"

#include "platform/forms/Dialogs.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/StdCtrls.h"
#include "platform/gdi/Bitmap.h"
#include "platform/menus/ImageList.h"

#include <fstream>
#include <iterator>

namespace vb::demotest {
namespace {

// Checks the stored form description from two sides. The plain test compares the text the
// generator produces now with demo/Unit1.vfm in the source tree, read in binary so that line ends
// count. The fixture tests never open that file: they look at the live Form1 that DemoFixture
// builds from the description compiled into the test, finding components by name. A change to the
// form therefore has to reach the generator, the stored file and the expected values here
// together.
std::string committedForm() {
    std::ifstream in(std::string(VB_SOURCE_DIR) + "/demo/Unit1.vfm", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads four bytes, lowest first: FF 00 00 00 gives 255. The top byte is widened to unsigned
// before its shift, because a value of 80 hex or more shifted by 24 as a plain int would run into
// the sign bit. There is no range check, so the caller must know that at + 3 lies inside the
// vector.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

// Runs without the fixture, so it makes its own headless desktop, which stays alive until the test
// ends. A file that cannot be opened reads as an empty string, which the first assertion reports
// as missing rather than as a difference.
TEST(DemoFormFile, TheGeneratorWritesTheCommittedFileAgainByteForByte) {
    std::unique_ptr<Desktop> desktop = CreateHeadlessDesktop();
    const std::string made = demo_art::DemoFormText();
    const std::string committed = committedForm();
    ASSERT_FALSE(committed.empty()) << "demo/Unit1.vfm is missing";
    // Equal as a whole; the first differing line makes a failure readable.
    if (made != committed) {
        // Stops at the first differing byte, or at the end of the shorter text when one is the
        // beginning of the other.
        std::size_t at = 0;
        while (at < made.size() && at < committed.size() && made[at] == committed[at]) ++at;
        const std::size_t line = static_cast<std::size_t>(std::count(made.begin(), made.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + 1;
        FAIL() << "demo/Unit1.vfm differs from what velbrant-make-demo writes, from line " << line
               << "; run build/demo/velbrant-make-demo demo/Unit1.vfm";
    }
}

// Adds nothing to the fixture but a name for the tests. Each test gets a new fixture object, and
// with it a newly created form.
class FormDescription : public DemoFixture {};

TEST_F(FormDescription, ThePicturesHaveTheirSizesDepthsPalettesAndTransparentColours) {
    // One row for each stored picture; background chooses between the tiled back picture and the
    // emblem of the same bar. Rows with 24 bits per pixel have no palette, hence their 0 colours.
    struct Case {
        const char* menu;
        bool background;
        int width, height, bitsPerPixel, paletteColours;
        TColor lowerLeft;  // clNone: not checked
    };
    const Case cases[] = {
        {"KvBarPopupMenu1", false, 32, 32, 24, 0, RGB(0, 149, 151)},
        {"KvBarPopupMenu1", true, 34, 200, 24, 0, clNone},
        {"KvBarPopupMenu2", false, 48, 48, 8, 255, clNone},
        {"KvBarPopupMenu2", true, 16, 16, 8, 3, clWhite},
        {"KvBarMainMenu1", false, 32, 32, 8, 36, clNone},
        {"KvBarMainMenu1", true, 16, 2, 8, 3, clWhite},
    };
    for (const Case& c : cases) {
        IVelbrantIntf* intf = GetMenuIntf(Find<TMenu>(c.menu));
        // Has to stop the test here, since the pointer is used on the next line.
        ASSERT_TRUE(intf) << c.menu;
        TKvBar* bar = intf->GetBar();
        TBitmap* picture = c.background ? bar->BarBackPicture()->Picture() : bar->BarPicture()->Picture();
        const std::string what = std::string(c.menu) + (c.background ? " background" : " picture");
        EXPECT_EQ(picture->Width(), c.width) << what;
        EXPECT_EQ(picture->Height(), c.height) << what;
        // Checks the picture in its saved BMP form. The file header takes 14 bytes and the info
        // header 40, so a size above 54 guarantees that the reads below stay inside the data.
        const std::vector<std::uint8_t> bmp = picture->SaveToBytes();
        ASSERT_GT(bmp.size(), 54u) << what;
        // Offset 28 holds the bits per pixel as a 16-bit number; its low byte is enough for 8 and
        // 24.
        EXPECT_EQ(bmp[28], c.bitsPerPixel) << what;
        // Offset 46 holds the number of palette colours in use, in four bytes.
        EXPECT_EQ(U32(bmp, 46), static_cast<std::uint32_t>(c.paletteColours)) << what;
        if (c.lowerLeft != clNone) {
            EXPECT_EQ(picture->TransparentColor(), c.lowerLeft) << what;
        }
    }
    // The emblems and the tiles are the generator's; the third menu stores no pictures.
    EXPECT_EQ(Find<TKvBarPopupMenu>("KvBarPopupMenu2")->Bar()->BarPicture()->Picture()->Pixels(),
              demo_art::MakeEmblemPicture(48, 255)->Pixels());
    EXPECT_EQ(Find<TKvBarPopupMenu>("KvBarPopupMenu2")->Bar()->BarBackPicture()->Picture()->Pixels(),
              demo_art::MakeCheckerTile()->Pixels());
    // The picture objects exist even where nothing is stored, so the test asks whether they are
    // empty, not whether they are null.
    TKvBar* bar3 = Find<TKvBarPopupMenu>("KvBarPopupMenu3")->Bar();
    EXPECT_TRUE(bar3->BarPicture()->Picture()->Empty());
    EXPECT_TRUE(bar3->BarBackPicture()->Picture()->Empty());
    EXPECT_TRUE(bar3->BarCaption()->Caption().empty());
}

TEST_F(FormDescription, ThePicturesShowWhatTheyShouldWhereItMatters) {
    // The checkerboard: lower-left square white, upper-left black; the stripes: black over white.
    const Surface& checker = Find<TKvBarPopupMenu>("KvBarPopupMenu2")->Bar()->BarBackPicture()->Picture()->Pixels();
    // Rows count from the top, so y = 12 in this 16-pixel tile is in the lower half. The white
    // found here agrees with the tile's transparent colour, clWhite, in the picture table above.
    EXPECT_EQ(PixelToColor(checker.At(3, 12)), clWhite);
    EXPECT_EQ(PixelToColor(checker.At(3, 3)), clBlack);
    EXPECT_EQ(PixelToColor(checker.At(12, 12)), clBlack);
    const Surface& stripes = Find<TKvBarMainMenu>("KvBarMainMenu1")->Bar()->BarBackPicture()->Picture()->Pixels();
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(PixelToColor(stripes.At(x, 0)), clBlack);
        EXPECT_EQ(PixelToColor(stripes.At(x, 1)), clWhite);
    }
    // The cog: teal at the corners, blue-violet (blue above red above green) in the ring.
    const Surface& cog = Find<TKvBarPopupMenu>("KvBarPopupMenu1")->Bar()->BarPicture()->Picture()->Pixels();
    EXPECT_EQ(PixelToColor(cog.At(0, 0)), RGB(0, 149, 151));
    // On the middle column of the 32-pixel picture, six rows down. Only the order of the three
    // channels is checked, not an exact colour.
    const TColor ring = PixelToColor(cog.At(16, 6));
    EXPECT_GT(GetBValue(ring), GetRValue(ring));
    EXPECT_GT(GetRValue(ring), GetGValue(ring));
    // The sky: orange at the top (more red than green, little blue), redder further down.
    const Surface& sky = Find<TKvBarPopupMenu>("KvBarPopupMenu1")->Bar()->BarBackPicture()->Picture()->Pixels();
    // Two samples from one column of the 200-row picture; less green at row 120 than at row 2 is
    // what makes the sky redder there.
    const TColor top = PixelToColor(sky.At(2, 2)), low = PixelToColor(sky.At(2, 120));
    EXPECT_GT(GetRValue(top), 200);
    EXPECT_GT(GetGValue(top), GetGValue(low));
}

TEST_F(FormDescription, TheImageListHoldsSeventeenMaskedIcons) {
    auto* images = Find<TImageList>("PopupMenuImages");
    ASSERT_EQ(images->Count(), 17);
    EXPECT_EQ(images->Width(), 16);
    EXPECT_EQ(images->Height(), 16);
    EXPECT_EQ(images->BkColor(), clNone);
    for (int i = 0; i < 17; ++i) {
        // True marks a transparent pixel.
        const std::vector<bool>& mask = images->ImageMask(i);
        const auto transparent = std::count(mask.begin(), mask.end(), true);
        EXPECT_GT(transparent, 0) << i;
        // An icon has 16 x 16 = 256 pixels, and more than 40 must be opaque. Together with the
        // line above this allows 1 to 215 transparent ones, so neither a blank icon nor a fully
        // opaque one passes.
        EXPECT_GT(256 - transparent, 40) << i;
    }
    // Compares pointers: the four menus must share this one list, not hold equal copies.
    for (const char* menu : {"KvBarPopupMenu1", "KvBarPopupMenu2", "KvBarMainMenu1", "KvBarPopupMenu3"})
        EXPECT_EQ(Find<TMenu>(menu)->Images(), images) << menu;
}

TEST_F(FormDescription, TheFormAndItsControlsAreWhereTheyShouldBe) {
    EXPECT_EQ(Form1->Caption(), "Velbrant Demo");
    EXPECT_EQ(Form1->ClientWidth(), 474);
    EXPECT_EQ(Form1->ClientHeight(), 347);
    EXPECT_EQ(Form1->BorderStyle(), bsSingle);
    EXPECT_EQ(Form1->Position(), poDefaultPosOnly);
    EXPECT_EQ(Form1->Menu(), Find<TMainMenu>("KvBarMainMenu1"));
    EXPECT_EQ(Form1->Font()->Name(), "Tahoma");
    EXPECT_EQ(Form1->Font()->Height(), -11);

    struct Case {
        const char* name;
        const char* parent;
        int left, top, width, height;
        const char* caption;
    };
    const Case cases[] = {
        {"Label1", "Form1", 368, 8, 105, 29, "Last menu bar drawn to doublebuffer:"},
        {"Image1", "Form1", 368, 44, 105, 301, ""},
        {"Panel1", "Form1", 8, 12, 349, 73, "sample toolmenu (right click here)   "},
        {"CheckBox1", "Panel1", 12, 8, 165, 17, "MainMenu menu bar visible"},
        {"CheckBox2", "Panel1", 12, 28, 69, 17, "File menu"},
        {"CheckBox3", "Panel1", 12, 48, 97, 17, "Remove \"New..\""},
        {"Panel2", "Form1", 8, 100, 349, 73, "sample custom drawn items here (right click here)   "},
        {"Panel3", "Form1", 8, 188, 349, 73, "sample custom drawn bar here (right click here)   "},
        {"Button2", "Panel3", 8, 40, 101, 25, "Change menu font"},
        {"CheckBox4", "Panel3", 12, 16, 97, 17, "Use System Font"},
        {"Button1", "Form1", 8, 268, 165, 25, "Free DoubleBuffer Resources"},
    };
    for (const Case& c : cases) {
        auto* control = Find<TControl>(c.name);
        // Find reports a missing control but still returns null, so the test must stop before
        // using it.
        ASSERT_TRUE(control) << c.name;
        EXPECT_EQ(control->Parent()->Name(), c.parent) << c.name;
        // Bounds takes a width and a height, while the rectangle holds edges: Panel1's 8, 12, 349,
        // 73 becomes left 8, top 12, right 357, bottom 85.
        EXPECT_EQ(control->BoundsRect(), Bounds(c.left, c.top, c.width, c.height)) << c.name;
        EXPECT_EQ(control->Caption(), c.caption) << c.name;
    }
    EXPECT_FALSE(Find<TLabel>("Label2")->Enabled());
    EXPECT_EQ(Find<TLabel>("Label2")->Caption(), demo_text::kNotice);
    // The notice fits the 213 pixels stored for it (the label sizes itself to its text).
    EXPECT_TRUE(Find<TLabel>("Label2")->AutoSize());
    EXPECT_LE(Find<TLabel>("Label2")->Width(), 213);
    // The lower limit catches a label that never sized itself to its text.
    EXPECT_GT(Find<TLabel>("Label2")->Width(), 100);
    EXPECT_FALSE(Find<TLabel>("Label1")->AutoSize());
    EXPECT_TRUE(Find<TLabel>("Label1")->WordWrap());
    // No menu has been opened yet, so no bar has been painted and the preview is still empty.
    EXPECT_TRUE(Find<TImage>("Image1")->Picture()->Graphic() == nullptr);
    for (const char* box : {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4"}) EXPECT_FALSE(Find<TCheckBox>(box)->Checked());
    const std::pair<const char*, const char*> popups[] = {
        {"Panel1", "KvBarPopupMenu1"}, {"Panel2", "KvBarPopupMenu2"}, {"Panel3", "KvBarPopupMenu3"}};
    for (const auto& [panel, menu] : popups) {
        EXPECT_EQ(Find<TPanel>(panel)->PopupMenu(), Find<TPopupMenu>(menu)) << panel;
        EXPECT_EQ(Find<TPanel>(panel)->Alignment(), TAlignment::taRightJustify) << panel;
    }
    auto* dialog = Find<TFontDialog>("FontDialog1");
    EXPECT_EQ(dialog->Font()->Name(), "MS Sans Serif");
    EXPECT_EQ(dialog->Font()->Height(), -11);
    EXPECT_EQ(dialog->MinFontSize(), 0);
    EXPECT_EQ(dialog->MaxFontSize(), 0);
}

TEST_F(FormDescription, EveryItemHasItsHandler) {
    const TNotifyEvent newClick = TNotifyEvent::Bind<&TForm1::MnuNewClick>(Form1);
    // The exceptions to the rule that a plain item calls MnuNewClick. An empty event means that
    // the item must have no handler at all; leaving such an item out of the map would make the
    // test expect MnuNewClick.
    const std::map<std::string, TNotifyEvent> own = {
        {"mnuEnabled", TNotifyEvent::Bind<&TForm1::mnuEnabledClick>(Form1)},
        {"Exit1", TNotifyEvent::Bind<&TForm1::Exit1Click>(Form1)},
        {"Exit2", TNotifyEvent::Bind<&TForm1::Exit1Click>(Form1)},
        {"About1", TNotifyEvent::Bind<&TForm1::About1Click>(Form1)},
        {"Downloadlatestversion1", TNotifyEvent::Bind<&TForm1::Downloadlatestversion1Click>(Form1)},
        {"ThisisdemoapplicationfortheVelbrant1", {}},
        {"NoticeItem1", {}},
        {"WebAddressItem1", {}},
    };
    int items = 0;
    // A std::function, because the lambda has to call itself by name for the submenus.
    std::function<void(TMenuItem*)> walk = [&](TMenuItem* parent) {
        for (int i = 0; i < parent->Count(); ++i) {
            TMenuItem* item = parent->Items(i);
            ++items;
            const auto it = own.find(item->Name());
            // The order matters: separators and items with a submenu must have no handler,
            // whatever the map says; then the map decides; the rest expect MnuNewClick. So Web1,
            // which opens a submenu, expects none, Exit2 expects Exit1Click, and mnuCut expects
            // MnuNewClick.
            const TNotifyEvent expected = item->IsLine() || item->Count() > 0 ? TNotifyEvent{}
                                          : it != own.end()                   ? it->second
                                                                              : newClick;
            EXPECT_TRUE(item->OnClick() == expected) << item->Name();
            walk(item);
        }
    };
    for (const char* menu : {"KvBarPopupMenu1", "KvBarPopupMenu2", "KvBarMainMenu1", "KvBarPopupMenu3"}) {
        walk(Find<TMenu>(menu)->Items());
        IVelbrantIntf* intf = GetMenuIntf(Find<TMenu>(menu));
        // All four menus share this one handler, despite the first menu's name in it.
        EXPECT_TRUE(intf->GetOnAfterDrawBar() == TOnAfterDrawBarEvent::Bind<&TForm1::KvBarPopupMenu1AfterDrawBar>(Form1))
            << menu;
        EXPECT_EQ(intf->GetSeparators()->CaptionColor(), clGray) << menu;
    }
    // Separators and submenu parents count too. Only the total of 100 is compared, so an item
    // moved from one menu to another would not show here.
    EXPECT_EQ(items, 13 + 27 + 49 + 11);
    EXPECT_TRUE(Find<TKvBarPopupMenu>("KvBarPopupMenu3")->OnBeforeDrawBar() ==
                TOnBeforeDrawBarEvent::Bind<&TForm1::KvBarPopupMenu3BeforeDrawBar>(Form1));
    // Shortcuts and images as stored.
    EXPECT_EQ(Item("mnuCut")->ShortCut(), TextToShortCut("Ctrl+X"));
    EXPECT_EQ(Item("Exit1")->ShortCut(), TextToShortCut("Alt+F4"));
    EXPECT_EQ(Item("Searchagain1")->ShortCut(), TextToShortCut("F3"));
    EXPECT_EQ(Item("Copy1")->ImageIndex(), 3);
    EXPECT_EQ(Item("Downloadlatestversion1")->ImageIndex(), 13);
    // The last of the 17 icons, which are numbered from 0.
    EXPECT_EQ(Item("Virtuallyanythingispossible1")->ImageIndex(), 16);
    EXPECT_EQ(Item("Virtuallyanythingispossible1")->Caption(), "\"Virtually anything is possible\"");
    // The space at the end belongs to the stored caption.
    EXPECT_EQ(Item("Eventhoughthisexampleispretty1")->Caption(), "example is pretty simple, it demonstrates the ");
    // The ampersand stays in the caption; the click message checked in the handler tests repeats
    // it unchanged.
    EXPECT_EQ(Item("Editor11")->Caption(), "&1 Editor");
}

} // namespace
} // namespace vb::demotest
