// Reading and writing component trees with the small test classes.
#include "TestClasses.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace vb::test {
namespace {

// Writes component trees to form text, reads them back and compares both the text and the live
// objects. makeForm builds a tree in code and kExpected holds the text it must give; several tests
// send one through the writer or reader and compare with the other. Further tests cover defaults,
// the order of loading, value spellings, files, built-in forms, and references and events that
// must not be written. The fixture registers the test classes first, since reading finds them by
// name, while the last test reads seed files of the framework's own classes.
class FormStream : public ::testing::Test {
protected:
    // This runs before each test of the fixture, so registering the same classes repeatedly in one
    // process has to be harmless.
    void SetUp() override { RegisterTestClasses(); }
};

// A tree with every kind of property, built by code.
std::unique_ptr<TTestForm> makeForm() {
    // The form has no owner, so the unique_ptr deletes it. The menu and items created below belong
    // to the form and go with it.
    auto form = std::make_unique<TTestForm>(nullptr);
    form->SetName("Form1");
    // Quotes, a line break and characters outside ASCII in one value: quotes come out doubled, the
    // break as #13#10, and the rest unchanged.
    form->SetCaption("It's a 'test'\r\nsecond line – ünïcode");
    // This colour is expected as a hexadecimal number, while 8000001B further down comes out under
    // a colour name.
    form->SetColor(0x0057D1FF);
    form->Settings()->Border = clBlack;
    form->Settings()->Width = 48;
    form->Settings()->Side = tsRight;
    form->Settings()->Visible = false;
    form->Settings()->CaptionColor = 0x8000001B;
    form->Settings()->Font()->Name = "Times New Roman";
    // The style is a bit set indexed by the enum's values, and it is written as a list of names.
    form->Settings()->Font()->Style = (1u << tfBold) | (1u << tfItalic);
    // The zero byte in the middle shows that the length is kept and the data is not cut there.
    form->Settings()->SetData({'O', 'K', 0x00, 0xFF, 0x10});
    // Bound to this very form, because an event is stored as the name of a method of the root.
    form->SetOnCreate(TNotifyEvent::Bind<&TTestForm::FormCreate>(form.get()));
    auto* menu = new TTestMenu(form.get());
    menu->SetName("Menu1");
    // The reference is written as Menu = Menu1 ahead of the menu itself, so the reader has to
    // resolve names that appear later in the text.
    form->SetMenu(menu);
    auto* file = new TTestItem(form.get());
    file->SetName("mnuFile");
    file->SetCaption("File");
    menu->Add(file);
    auto* open = new TTestItem(form.get());
    open->SetName("mnuOpen");
    open->SetCaption("&Open");
    open->SetChecked(true);
    open->SetOnClick(TNotifyEvent::Bind<&TTestForm::ItemClick>(form.get()));
    open->SetOnPaint(TTestPaintEvent::Bind<&TTestForm::ItemPaint>(form.get()));
    file->Add(open);
    // An item with nothing set but its name, which must still be written as an object with an
    // empty body.
    auto* plain = new TTestItem(form.get());
    plain->SetName("mnuPlain");
    menu->Add(plain);
    return form;
}

// Compared character by character, including indentation. Font.Height and Font.Color appear
// although makeForm leaves them alone, because these properties are written even when unchanged.
const char* const kExpected = R"(object Form1: TTestForm
  Caption = 'It''s a ''test'''#13#10'second line – ünïcode'
  Color = $0057D1FF
  Menu = Menu1
  Settings.Border = clBlack
  Settings.Width = 48
  Settings.Side = tsRight
  Settings.Visible = False
  Settings.CaptionColor = clGradientActiveCaption
  Settings.Font.Name = 'Times New Roman'
  Settings.Font.Height = -11
  Settings.Font.Color = clWindowText
  Settings.Font.Style = [tfBold, tfItalic]
  Settings.Data = {
    4F4B00FF10}
  OnCreate = FormCreate
  object Menu1: TTestMenu
    object mnuFile: TTestItem
      Caption = 'File'
      object mnuOpen: TTestItem
        Caption = '&Open'
        Checked = True
        OnClick = ItemClick
        OnPaint = ItemPaint
      end
    end
    object mnuPlain: TTestItem
    end
  end
end
)";

TEST_F(FormStream, WritesDeclaredOrderSkipsDefaultsAndNestsChildren) {
    auto form = makeForm();
    EXPECT_EQ(WriteComponent(form.get()), kExpected);
}

TEST_F(FormStream, RoundTripReadsBackEqualAndWritesIdentically) {
    auto form = makeForm();
    std::string first = WriteComponent(form.get());
    TTestForm copy(nullptr);
    ReadComponent(&copy, first, "first.vfm");
    std::string second = WriteComponent(&copy);
    EXPECT_EQ(second, first);
    // Writing the same copy twice shows that writing does not change the component.
    EXPECT_EQ(WriteComponent(&copy), second);

    EXPECT_EQ(copy.Caption(), form->Caption());
    EXPECT_EQ(copy.Settings()->CaptionColor, 0x8000001Bu);
    EXPECT_EQ(copy.Settings()->Data(), (TBytes{'O', 'K', 0x00, 0xFF, 0x10}));
    ASSERT_NE(copy.Menu(), nullptr);
    EXPECT_EQ(copy.Menu()->Name(), "Menu1");
    ASSERT_EQ(copy.Menu()->Count(), 2);
    TTestItem* open = copy.Menu()->Items(0)->Items(0);
    // Owner and parent differ: the root owns the nested item, while the item it was written inside
    // is its parent.
    EXPECT_EQ(open->Owner(), &copy);
    EXPECT_EQ(open->GetParentComponent(), copy.Menu()->Items(0));
    // The events are bound to the form that was read.
    ASSERT_TRUE(open->OnClick());
    // Events are stored by name, so they must be bound to the copy and not to the form the text
    // came from.
    EXPECT_EQ(open->OnClick().Data(), &copy);
    open->OnClick()(open);
    int value = 0;
    open->OnPaint()(open, value);
    // The handler sets its second argument, so the 42 shows that the argument is passed by
    // reference.
    EXPECT_EQ(value, 42);
    copy.OnCreate()(&copy);
    EXPECT_EQ(copy.Log.back(), "FormCreate");
}

TEST_F(FormStream, NoDefaultIsAlwaysWrittenAndDefaultsNever) {
    TTestForm form(nullptr);
    form.SetName("Form2");
    // Caption and Color are left out at their defaults. The lines listed have no default to
    // compare with, so even an empty style is written.
    EXPECT_EQ(WriteComponent(&form), "object Form2: TTestForm\n"
                                     "  Settings.CaptionColor = clGray\n"
                                     "  Settings.Font.Name = 'Tahoma'\n"
                                     "  Settings.Font.Height = -11\n"
                                     "  Settings.Font.Color = clWindowText\n"
                                     "  Settings.Font.Style = []\n"
                                     "end\n");
}

TEST_F(FormStream, RedeclaredDefaultAppliesToTheSubclassOnly) {
    TEmbeddedTestForm form(nullptr);
    // clBtnFace is written and clWindow is not, so clWindow is the default that counts for this
    // class.
    form.SetColor(clBtnFace);
    EXPECT_NE(WriteComponent(&form).find("  Color = clBtnFace\n"), std::string::npos);
    form.SetColor(clWindow);
    EXPECT_EQ(WriteComponent(&form).find("  Color ="), std::string::npos);
    const TClassInfo* info = FindClassInfo("TEmbeddedTestForm");
    ASSERT_NE(info, nullptr);
    // Still in its inherited place, right after Caption.
    EXPECT_EQ(info->Properties()[2]->Name, "Color");
}

TEST_F(FormStream, LoadingStateAndLoadedOrder) {
    const char* text = R"(object Form1: TTestForm
  Menu = Menu1
  object Menu1: TTestMenu
    object A: TTestItem
      Caption = 'a'
      object B: TTestItem
        Caption = 'b'
      end
    end
    object C: TTestItem
      Caption = 'c'
    end
  end
end
)";
    TTestForm form(nullptr);
    ReadComponent(&form, text, "order.vfm");
    // Parents come before their children, and a branch is finished before the next one begins, so
    // B inside A precedes C.
    EXPECT_EQ(form.Log, (std::vector<std::string>{"Loaded Form1", "Loaded Menu1", "Loaded A", "Loaded B", "Loaded C"}));
    // Loaded of the menu ran after every item, nested ones too, was attached.
    EXPECT_EQ(form.Menu()->ItemsAtLoaded, 3);
    // The list mixes a form with plain components, so the first element is cast to give them all
    // one type.
    for (TComponent* c : {static_cast<TComponent*>(&form), form.FindComponent("Menu1"), form.FindComponent("A"),
                          form.FindComponent("B"), form.FindComponent("C")}) {
        ASSERT_NE(c, nullptr);
        EXPECT_FALSE(c->ComponentState().Contains(csLoading)) << c->Name();
    }
    // Setters run while csLoading is still set, which lets them tell loading from a later change.
    // The loop before showed that the flag is gone afterwards.
    for (const char* name : {"A", "B", "C"})
        EXPECT_TRUE(As<TTestItem>(form.FindComponent(name))->CaptionSetWhileLoading) << name;
}

TEST_F(FormStream, ValueSyntax) {
    struct Case {
        const char* line;
        std::string caption;
        int width;
        TColor color;
    };
    // Fields the line does not set keep their defaults, 32 and clGray. #$41 and #66 are A and B,
    // in hexadecimal and decimal. -2147483621 is the signed 32-bit reading of 8000001B, so both
    // spellings must give the same colour.
    const Case cases[] = {
        {"Caption = 'a' + 'b'", "ab", 32, clGray},
        {"Caption = 'one'#13#10 +\n    'two'", "one\r\ntwo", 32, clGray},
        {"Caption = #$41#66'c'#8364", "ABc€", 32, clGray},
        {"Caption = 'Grüße ''x'''", "Grüße 'x'", 32, clGray},
        {"Width = $20", "", 32, clGray},
        {"Width = +7", "", 7, clGray},
        {"CaptionColor = -2147483621", "", 32, 0x8000001B},
        {"CaptionColor = $8000001B", "", 32, 0x8000001B},
        {"CaptionColor = 255", "", 32, 255},
        {"CaptionColor = CLRED", "", 32, clRed},
    };
    for (const Case& c : cases) {
        std::string key = std::string(c.line).substr(0, std::string(c.line).find(' '));
        // The lines name properties of Settings, so the prefix is added here. A case may itself
        // hold a line break, as the one joined with '+' does.
        std::string text = "object Form1: TTestForm\n  Settings." + std::string(c.line) + "\nend\n";
        TTestForm form(nullptr);
        ASSERT_NO_THROW(ReadComponent(&form, text, "values.vfm")) << c.line;
        EXPECT_EQ(form.Settings()->Caption, c.caption) << c.line;
        EXPECT_EQ(form.Settings()->Width, c.width) << c.line;
        EXPECT_EQ(form.Settings()->CaptionColor, c.color) << c.line;
    }
}

TEST_F(FormStream, NamesAreCaseInsensitive) {
    TTestForm form(nullptr);
    // Keywords, class, property, enum and method names are all spelled in a different case here,
    // and a comment line has to be skipped.
    ReadComponent(&form, "OBJECT Form1: ttestform\n settings.font.style = [TFBOLD]\n settings.side = TSRIGHT\n"
                         "  // a comment line\n  OnCreate = formcreate\nEND\n",
                  "case.vfm");
    EXPECT_EQ(form.Settings()->Font()->Style, 1u << tfBold);
    EXPECT_EQ(form.Settings()->Side, tsRight);
    EXPECT_TRUE(form.OnCreate());
}

TEST_F(FormStream, ReadsTheRootFromItsClassName) {
    // Without an owner the new root belongs to the caller, hence the unique_ptr.
    std::unique_ptr<TComponent> root(ReadComponentFromText(kExpected, "made.vfm", nullptr));
    ASSERT_TRUE(Is<TTestForm>(root.get()));
    EXPECT_EQ(root->Name(), "Form1");
    EXPECT_EQ(WriteComponent(root.get()), kExpected);
}

TEST_F(FormStream, ReadsAndWritesFiles) {
    auto form = makeForm();
    std::string path = ::testing::TempDir() + "vb_forms_roundtrip.vfm";
    WriteComponentFile(form.get(), path);
    std::unique_ptr<TTestForm> back(ReadComponentFromFileAs<TTestForm>(path, nullptr));
    EXPECT_EQ(WriteComponent(back.get()), kExpected);
    std::remove(path.c_str());
    // The file must be gone by now; opening a missing one has its own exception type.
    EXPECT_THROW(ReadComponentFromFile(path, nullptr), EFOpenError);
}

TEST_F(FormStream, BuiltInDescriptionIsFoundByClass) {
    TEmbeddedTestForm form(nullptr);
    ASSERT_TRUE(ReadFormResource(&form));
    EXPECT_EQ(form.Name(), "EmbeddedForm1");
    EXPECT_EQ(form.Caption(), "Built into the program");
    ASSERT_NE(form.FindComponent("Item1"), nullptr);
    TTestForm other(nullptr);
    // A class without a built-in form gives false rather than an exception.
    EXPECT_FALSE(ReadFormResource(&other));
    ASSERT_NE(FindFormResource("TEmbeddedTestForm"), nullptr);
    EXPECT_EQ(FindFormResource("TEmbeddedTestForm")->Name, "EmbeddedForm.vfm");
}

TEST_F(FormStream, ReferencesClearWhenTheComponentGoes) {
    TTestForm form(nullptr);
    ReadComponent(&form, "object Form1: TTestForm\n  Menu = Menu1\n  object Menu1: TTestMenu\n  end\nend\n", "r.vfm");
    ASSERT_NE(form.Menu(), nullptr);
    // Deleting the menu directly must also take it off the form's list, or the form would delete
    // it a second time at the end.
    delete form.Menu();
    EXPECT_EQ(form.Menu(), nullptr);
    // The search would match both the reference and the object line of Menu1, so it shows that
    // neither is left.
    EXPECT_EQ(WriteComponent(&form).find("Menu"), std::string::npos);
}

TEST_F(FormStream, EventsBoundElsewhereAreNotWritten) {
    TTestForm form(nullptr);
    TTestForm other(nullptr);
    // The method exists in the class but is bound to another instance. Writing its name would bind
    // it to the wrong form when read back.
    form.SetOnCreate(TNotifyEvent::Bind<&TTestForm::FormCreate>(&other));
    EXPECT_EQ(WriteComponent(&form).find("OnCreate"), std::string::npos);
    // A callable has no method name that could be written.
    form.SetOnCreate(TNotifyEvent::FromCallable([](TObject*) {}));
    EXPECT_EQ(WriteComponent(&form).find("OnCreate"), std::string::npos);
}

} // namespace
} // namespace vb::test

namespace vb::test {
namespace {

// The fuzzer's seed files are valid forms of the framework's classes: each reads, and writes text
// that reads back and writes the same.
TEST(FormFiles, SeedCorpusReadsAndRoundTrips) {
    const std::string dir = std::string(VB_SOURCE_DIR) + "/fuzz/corpus/form_read/";
    for (const char* name : {"menus.vfm", "mainmenu.vfm", "imagelist.vfm", "pictures.vfm", "images.vfm", "form.vfm"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<TComponent> root;
        // The pointer is declared outside and set inside the check, so it stays usable once the
        // macro's block ends.
        ASSERT_NO_THROW(root.reset(ReadComponentFromFile(dir + name, nullptr)));
        std::string first = WriteComponent(root.get());
        std::unique_ptr<TComponent> again(ReadComponentFromText(first, name, nullptr));
        // Compared with the first written text and not with the seed file, whose spelling and
        // layout may differ from what the writer produces.
        EXPECT_EQ(WriteComponent(again.get()), first);
    }
}

} // namespace
} // namespace vb::test
