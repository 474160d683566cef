// The controls in form files: what is written (defaults are not), and reading it back.
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/StdCtrls.h"
#include "platform/gdi/Canvas.h"
#include "tests/controls/ControlsFixture.h"

#include <string>

namespace vb::test {
namespace {

// Writes forms as text, reads the text into a second form and writes that again; equal texts prove
// that nothing was lost or added on the way. The first test relies on default values and the
// second changes them, both starting from the form made by Build. Another feeds in faulty values
// and checks the error and what is left of the form. The last, outside this fixture, reads a form
// on a desktop with a higher resolution.
class StoredPropertiesTest : public ControlsFixture {
protected:
    // A form like a small demo: a panel holding a check box and a button, labels, an image.
    void Build(TForm* f) {
        // Only the form's font is set; the controls below take it from their parents.
        f->Font()->SetName("Tahoma");
        auto* panel = new TPanel(f);
        panel->SetName("Panel1");
        panel->SetParent(f);
        panel->SetBounds(8, 12, 349, 73);
        panel->SetCaption("sample (right click here)   ");
        panel->SetAlignment(taRightJustify);
        auto* check = new TCheckBox(f);
        check->SetName("CheckBox1");
        // The form owns the check box, so FindComponent on the form finds it, while the panel as
        // its parent decides where it is nested in the text.
        check->SetParent(panel);
        check->SetBounds(12, 8, 165, 17);
        check->SetCaption("MainMenu menu bar visible");
        auto* button = new TButton(f);
        button->SetName("Button2");
        button->SetParent(panel);
        button->SetBounds(8, 40, 101, 25);
        button->SetCaption("Change menu font");
        // Created second but moved to the front, which pushes the check box from 0 to 1. The order
        // in the text and the tab orders read back both depend on this.
        button->SetTabOrder(0);
        auto* label = new TLabel(f);
        label->SetName("Label1");
        label->SetParent(f);
        // Set before the bounds, so that the label keeps the size given to it.
        label->SetAutoSize(false);
        label->SetBounds(368, 8, 105, 29);
        label->SetWordWrap(true);
        label->SetCaption("Last menu bar drawn to doublebuffer:");
        auto* notice = new TLabel(f);
        notice->SetName("Label2");
        notice->SetParent(f);
        notice->SetLeft(12);
        notice->SetTop(328);
        notice->SetCaption("A notice");
        notice->SetEnabled(false);
        auto* image = new TImage(f);
        image->SetName("Image1");
        image->SetParent(f);
        // The image's canvas is not touched here, since the first use would create a bitmap and
        // the text would then contain a picture.
        image->SetBounds(368, 44, 105, 301);
    }
};

TEST_F(StoredPropertiesTest, DefaultsAreNotWrittenAndWhatIsWrittenReadsBackTheSame) {
    Build(form);
    const std::string text = WriteComponent(form);
    // The button is first in the panel's tab order now.
    EXPECT_NE(text.find("object Button2: TButton"), std::string::npos);
    EXPECT_NE(text.find("Alignment = taRightJustify"), std::string::npos);
    EXPECT_NE(text.find("WordWrap = True"), std::string::npos);
    EXPECT_NE(text.find("AutoSize = False"), std::string::npos);
    EXPECT_NE(text.find("Enabled = False"), std::string::npos);
    EXPECT_NE(text.find("TabOrder = 0"), std::string::npos);
    // Colours and fonts that follow the parent, unchecked boxes, empty pictures: not written.
    EXPECT_EQ(text.find("ParentColor"), std::string::npos);
    EXPECT_EQ(text.find("ParentFont"), std::string::npos);
    EXPECT_EQ(text.find("Checked"), std::string::npos);
    EXPECT_EQ(text.find("Picture"), std::string::npos);
    EXPECT_EQ(text.find("TabStop"), std::string::npos);
    EXPECT_EQ(text.find("BevelOuter"), std::string::npos);
    const auto count = [&](const std::string& what) {
        std::size_t n = 0;
        // Each search starts one character after the last hit, so the loop moves on and ends at
        // npos.
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("Font.Name"), 1u); // the form's only
    // The leading space keeps Font.Color and ParentColor out of the count, which leaves the form's
    // own colour.
    EXPECT_EQ(count(" Color = "), 1u) << text;

    auto* copy = new TForm(nullptr);
    // The copy has no owner, so the holder deletes it, also when an ASSERT leaves the test early.
    std::unique_ptr<TForm> holder(copy);
    ReadComponent(copy, text, "copy.vfm");
    // Comparing the whole text covers the properties that are not checked one by one below.
    EXPECT_EQ(WriteComponent(copy), text);
    auto* button = As<TButton>(copy->FindComponent("Button2"));
    auto* check = As<TCheckBox>(copy->FindComponent("CheckBox1"));
    auto* notice = As<TLabel>(copy->FindComponent("Label2"));
    // Stops the test before a control that was not found is used through a null pointer.
    ASSERT_TRUE(button && check && notice);
    EXPECT_EQ(button->TabOrder(), 0);
    EXPECT_EQ(check->TabOrder(), 1);
    EXPECT_TRUE(button->TabStop());
    // The text says nothing about ParentFont, so it must still have its default after reading, and
    // the name comes from the form.
    EXPECT_TRUE(check->ParentFont());
    EXPECT_EQ(check->Font()->Name(), "Tahoma");
    EXPECT_FALSE(notice->Enabled());
    EXPECT_GT(notice->Width(), 20); // sized to its text once read
}

TEST_F(StoredPropertiesTest, OwnColoursFontsStatesAndPicturesAreWrittenAndReadBack) {
    Build(form);
    auto* check = As<TCheckBox>(form->FindComponent("CheckBox1"));
    auto* image = As<TImage>(form->FindComponent("Image1"));
    auto* button = As<TButton>(form->FindComponent("Button2"));
    check->SetChecked(true);
    // Giving the check box its own height turns ParentFont off, and the colour set next does the
    // same to ParentColor. Both must come back as False.
    check->Font()->SetHeight(-13);
    check->SetColor(clWindow);
    button->SetDefault(true);
    button->SetModalResult(mrOk);
    image->Canvas()->Brush()->SetColor(clRed);
    // Only a corner is painted, but the bitmap has the image's full size, 105 by 301, and that is
    // what must be read back. The pixel at (3, 3) lies in the painted part.
    image->Canvas()->FillRect(Rect(0, 0, 10, 10));
    const std::string text = WriteComponent(form);
    EXPECT_NE(text.find("Checked = True"), std::string::npos);
    EXPECT_NE(text.find("ModalResult = mrOk"), std::string::npos);
    EXPECT_NE(text.find("Picture.Data = {"), std::string::npos);
    EXPECT_NE(text.find("ParentFont = False"), std::string::npos);

    auto* copy = new TForm(nullptr);
    std::unique_ptr<TForm> holder(copy);
    ReadComponent(copy, text, "copy.vfm");
    auto* checkCopy = As<TCheckBox>(copy->FindComponent("CheckBox1"));
    auto* imageCopy = As<TImage>(copy->FindComponent("Image1"));
    ASSERT_TRUE(checkCopy && imageCopy);
    EXPECT_TRUE(checkCopy->Checked());
    EXPECT_FALSE(checkCopy->ParentFont());
    EXPECT_FALSE(checkCopy->ParentColor());
    EXPECT_EQ(checkCopy->Font()->Height(), -13);
    EXPECT_EQ(checkCopy->Color(), clWindow);
    ASSERT_NE(imageCopy->Picture()->Graphic(), nullptr);
    EXPECT_EQ(imageCopy->Picture()->Width(), 105);
    EXPECT_EQ(imageCopy->Picture()->Height(), 301);
    EXPECT_EQ(Rgb(imageCopy->Picture()->Bitmap()->Canvas()->Pixel(3, 3)), Rgb(clRed));
    EXPECT_EQ(WriteComponent(copy), text);
}

TEST_F(StoredPropertiesTest, BadValuesNameThePropertyAndTheLine) {
    struct Case {
        const char* line;
        // What the message must contain: the unknown name itself for the enumeration, the
        // property's name for the other cases.
        const char* what;
    };
    const Case cases[] = {
        {"    BevelOuter = bvSideways", "bvSideways"},
        {"    BevelWidth = 0", "BevelWidth"},
        {"    TabOrder = -5", "TabOrder"},
        {"    Picture.Data = {00112233}", "Picture.Data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Picture.Data needs an image to belong to; the other three are properties of a panel.
        const bool picture = std::string(c.line).find("Picture") != std::string::npos;
        // Two object lines and four bounds lines come first, so the faulty line is the seventh,
        // which the error must report as bad.vfm:7.
        const std::string text = std::string("object Form1: TForm\n  object Control1: ") +
                                 (picture ? "TImage" : "TPanel") +
                                 "\n    Left = 0\n    Top = 0\n    Width = 10\n    Height = 10\n" + c.line +
                                 "\n  end\nend\n";
        auto* copy = new TForm(nullptr);
        std::unique_ptr<TForm> holder(copy);
        try {
            ReadComponent(copy, text, "bad.vfm");
            // Reached only if the bad value was accepted. ADD_FAILURE records this and lets the
            // remaining cases run.
            ADD_FAILURE() << "no error";
        } catch (const EReadError& e) {
            EXPECT_NE(e.Message().find("bad.vfm:7"), std::string::npos) << e.Message();
            EXPECT_NE(e.Message().find(c.what), std::string::npos) << e.Message();
        }
        // The faulty control had been started when the error came, but a failed read must not
        // leave it on the form.
        EXPECT_EQ(copy->ControlCount(), 0);
    }
}

} // namespace
} // namespace vb::test

namespace vb::test {
namespace {

// Works without the fixture because the resolution has to be chosen when the desktop is created.
// The application is declared after the desktop and is therefore destroyed before it, along with
// the form it owns.
TEST(ScaledForms, ControlsThatFollowTheFormsFontAreScaledOnceAndKeepFollowing) {
    DesktopOptions options;
    options.pixelsPerInch = 144;
    auto desktop = CreateHeadlessDesktop(options);
    TApplication app;
    const std::string text = "object Form1: TForm\n"
                             "  Font.Charset = DEFAULT_CHARSET\n  Font.Color = clWindowText\n  Font.Height = -11\n"
                             "  Font.Name = 'Tahoma'\n  Font.Style = []\n"
                             "  ClientHeight = 100\n  ClientWidth = 200\n  PixelsPerInch = 96\n"
                             "  object CheckBox1: TCheckBox\n    Left = 10\n    Top = 10\n    Width = 100\n"
                             "    Height = 17\n    TabOrder = 0\n  end\n"
                             "  object CheckBox2: TCheckBox\n    Left = 10\n    Top = 30\n    Width = 100\n"
                             "    Height = 17\n    Font.Charset = DEFAULT_CHARSET\n    Font.Color = clWindowText\n"
                             "    Font.Height = -22\n    Font.Name = 'Tahoma'\n    Font.Style = []\n"
                             "    ParentFont = False\n    TabOrder = 1\n  end\n"
                             "end\n";
    auto* form = new TForm(&app);
    ReadComponent(form, text, "scaled.vfm");
    auto* follows = As<TCheckBox>(form->FindComponent("CheckBox1"));
    auto* own = As<TCheckBox>(form->FindComponent("CheckBox2"));
    ASSERT_TRUE(follows && own);
    EXPECT_EQ(form->Font()->Height(), -16);
    EXPECT_TRUE(follows->ParentFont());
    // From 96 to 144 pixels per inch is a factor of 1.5, which takes -11 to about -16. A control
    // that was scaled itself after taking over the form's scaled font would end near -24.
    EXPECT_EQ(follows->Font()->Height(), -16);
    // -22 pixels at 96 per inch are 16.5 points, rounded to 17, and 17 points at 144 per inch are
    // 34 pixels. Multiplying by 1.5 directly would give -33.
    EXPECT_EQ(own->Font()->Height(), -34); // through its points, 17
    EXPECT_EQ(follows->Width(), 150);
}

} // namespace
} // namespace vb::test
