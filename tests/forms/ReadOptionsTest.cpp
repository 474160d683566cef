// Reading form files that a program cannot bind completely: event methods of a form class it
// does not have, and a root of a form class it does not register. The read options leave such
// events empty and report them, keep the names for writing, and stay strict about the rest.
#include "TestClasses.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/menus/Menus.h"
#include "platform/windows/Desktop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vb::test {
namespace {

// A file in normal form (as the writer writes it), with events that name methods TTestForm
// publishes (ItemClick) and methods it does not (MnuNewClick, FormShow, ItemDraw).
const char* const kTestFormText = "object Form1: TTestForm\n"
                                  "  Caption = 'Unbound'\n"
                                  "  Menu = Menu1\n"
                                  "  Settings.CaptionColor = clGray\n"
                                  "  Settings.Font.Name = 'Tahoma'\n"
                                  "  Settings.Font.Height = -11\n"
                                  "  Settings.Font.Color = clWindowText\n"
                                  "  Settings.Font.Style = []\n"
                                  "  OnCreate = FormShow\n"
                                  "  object Menu1: TTestMenu\n"
                                  "    object mnuNew: TTestItem\n"
                                  "      Caption = 'New'\n"
                                  "      OnClick = MnuNewClick\n"
                                  "      OnPaint = ItemDraw\n"
                                  "    end\n"
                                  "    object mnuOpen: TTestItem\n"
                                  "      Caption = 'Open'\n"
                                  "      OnClick = ItemClick\n"
                                  "    end\n"
                                  "    object TTestItem\n"
                                  "      Caption = 'Nameless'\n"
                                  "      OnClick = NamelessClick\n"
                                  "    end\n"
                                  "  end\n"
                                  "end\n";

// Read options with the places their results go. The callback captures this and KeptNames points
// at the member kept, so both refer to this very object: a copy would still report into the one it
// was copied from. Keep it in place, and alive for as long as the options are used to read. The
// constructor body may take these addresses before the members' declarations, because all members
// are constructed by the time it runs.
struct Lenient {
    Lenient() {
        options.AllowUnboundMethods = true;
        options.OnUnboundMethod = [this](const TUnboundMethod& m) { reported.push_back(m); };
        options.KeptNames = &kept;
    }
    TReadOptions options;
    std::vector<TUnboundMethod> reported;
    TKeptFormNames kept;
};

// SetUp runs before each test, so in a run of several tests RegisterTestClasses is called
// repeatedly in one process and has to bear that.
class ReadOptions : public ::testing::Test {
protected:
    void SetUp() override { RegisterTestClasses(); }
};

// Reads the whole sample once and checks both sides of an unbound event: the report the caller
// gets, and the event left empty in the component. The one method that does exist shows that
// leniency does not stop normal binding.
TEST_F(ReadOptions, UnboundMethodsAreReportedInFileOrderAndLeftEmpty) {
    Lenient lenient;
    TTestForm form(nullptr);
    ReadComponent(&form, kTestFormText, "unbound.vfm", lenient.options);

    struct Expected {
        int line;
        const char* component;
        const char* property;
        const char* method;
    };
    const Expected expected[] = {
        {9, "Form1", "OnCreate", "FormShow"},
        {13, "mnuNew", "OnClick", "MnuNewClick"},
        {14, "mnuNew", "OnPaint", "ItemDraw"},
        {22, "", "OnClick", "NamelessClick"},
    };
    // An assertion that ends the test, since the loop below indexes reported up to the size of
    // expected.
    ASSERT_EQ(lenient.reported.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const TUnboundMethod& m = lenient.reported[i];
        EXPECT_EQ(m.FileName, "unbound.vfm");
        EXPECT_EQ(m.Line, expected[i].line) << i;
        EXPECT_EQ(m.Component, expected[i].component) << i;
        EXPECT_EQ(m.Property, expected[i].property) << i;
        EXPECT_EQ(m.Method, expected[i].method) << i;
    }

    EXPECT_FALSE(form.OnCreate());
    TTestMenu* menu = form.Menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->Count(), 3);
    EXPECT_FALSE(menu->Items(0)->OnClick());
    EXPECT_FALSE(menu->Items(0)->OnPaint());
    EXPECT_FALSE(menu->Items(2)->OnClick());
    // A method the form publishes is bound as always.
    ASSERT_TRUE(menu->Items(1)->OnClick());
    // Calling the event proves more than that it is set: the entry in the form's log shows that it
    // reaches ItemClick on this form, with the item as sender.
    menu->Items(1)->OnClick()(menu->Items(1));
    ASSERT_FALSE(form.Log.empty());
    EXPECT_EQ(form.Log.back(), "ItemClick TTestItem");
    // One name for each of the four reports; the bound ItemClick is not kept, as the event itself
    // can supply it.
    EXPECT_EQ(lenient.kept.MethodCount(), 4u);
}

// Follows the kept names through four writes of one form: with the store, without it, after an
// event is bound by the program, and after a component is deleted. The order matters, as each step
// changes the form or the store for the next.
TEST_F(ReadOptions, KeptNamesAreWrittenBackWhereTheFileHadThem) {
    Lenient lenient;
    TTestForm form(nullptr);
    ReadComponent(&form, kTestFormText, "unbound.vfm", lenient.options);
    // The sample is in the writer's normal form, so the whole text can be compared. That covers
    // the position of each event line among the other properties, and the nameless item, whose
    // event cannot be found again by a component name.
    EXPECT_EQ(WriteComponent(&form, lenient.kept), kTestFormText);

    // Without the kept names the empty events are not written.
    const std::string plain = WriteComponent(&form);
    EXPECT_EQ(plain.find("MnuNewClick"), std::string::npos);
    EXPECT_EQ(plain.find("FormShow"), std::string::npos);
    // ItemClick needs no store: it is written from the live binding.
    EXPECT_NE(plain.find("OnClick = ItemClick"), std::string::npos);

    // An event the program binds later is written as what it is bound to.
    TTestItem* item = form.Menu()->Items(0);
    // The store still holds MnuNewClick for this event, so the write below shows that a live
    // binding wins over a kept name. OnPaint of the same item stays empty and goes on using its
    // kept ItemDraw.
    item->SetOnClick(TNotifyEvent::Bind<&TTestForm::ItemClick>(&form));
    const std::string rebound = WriteComponent(&form, lenient.kept);
    EXPECT_NE(rebound.find("      OnClick = ItemClick\n      OnPaint = ItemDraw\n"), std::string::npos) << rebound;

    // Names of a component that is gone are dropped with it.
    lenient.kept.Forget(item);
    // Forget comes first because it is given the component's pointer, which is no longer valid
    // after the delete.
    delete item;
    const std::string without = WriteComponent(&form, lenient.kept);
    EXPECT_EQ(without.find("ItemDraw"), std::string::npos);
    // Forgetting goes by component: the names kept for the other items survive.
    EXPECT_NE(without.find("OnClick = NamelessClick"), std::string::npos);
}

// Property names are matched without regard to case and come back as registered, so onCREATE turns
// into OnCreate. A method that is not found has no registered spelling to take, so form_show and
// mnunewCLICK must come through letter for letter.
TEST_F(ReadOptions, KeysAreKeptInTheirRegisteredSpellingAndMethodsAsWritten) {
    Lenient lenient;
    TTestForm form(nullptr);
    ReadComponent(&form,
                  "object Form1: TTestForm\n  onCREATE = form_show\n  object Menu1: TTestMenu\n"
                  "    object mnuNew: TTestItem\n      onclick = mnunewCLICK\n    end\n  end\nend\n",
                  "spelling.vfm", lenient.options);
    ASSERT_EQ(lenient.reported.size(), 2u);
    EXPECT_EQ(lenient.reported[0].Property, "OnCreate");
    EXPECT_EQ(lenient.reported[1].Property, "OnClick");
    const std::string text = WriteComponent(&form, lenient.kept);
    EXPECT_NE(text.find("  OnCreate = form_show\n"), std::string::npos) << text;
    EXPECT_NE(text.find("      OnClick = mnunewCLICK\n"), std::string::npos) << text;
}

// AllowUnboundMethods is enough by itself; OnUnboundMethod and KeptNames are left unset here, and
// the reader has to cope with that.
TEST_F(ReadOptions, WithoutACallbackOrAStoreMethodsAreStillLeftEmpty) {
    TReadOptions options;
    options.AllowUnboundMethods = true;
    TTestForm form(nullptr);
    ReadComponent(&form, kTestFormText, "quiet.vfm", options);
    ASSERT_NE(form.Menu(), nullptr);
    EXPECT_FALSE(form.Menu()->Items(0)->OnClick());
}

// Everything but a missing method stays as strict as ever, with the options on.
struct StrictCase {
    const char* text;
    const char* message; // after "strict.vfm:"
};
// Each message starts with the line of the fault. Several texts also hold "OnCreate = Missing",
// which the options allow: the read must still fail for the other fault, and the tolerated method
// must not be reported or kept. In the first text ItemPaint does exist, but with parameters that
// do not fit OnClick, which is not the same as missing.
const StrictCase kStrictCases[] = {
    {"object Form1: TTestForm\n  object Menu1: TTestMenu\n    object mnuNew: TTestItem\n"
     "      OnClick = ItemPaint\n    end\n  end\nend\n",
     "4: Method ItemPaint referenced by mnuNew.OnClick has an incompatible parameter list"},
    {"object Form1: TTestForm\n  OnCreate = Form2.FormCreate\nend\n",
     "2: Invalid property value Form2.FormCreate for Form1.OnCreate: references to other forms are not supported"},
    {"object Form1: TTestForm\n  OnCreate = 'FormCreate'\nend\n",
     "2: Invalid property value 'FormCreate' for Form1.OnCreate: expected a method name"},
    {"object Form1: TTestForm\n  OnCreat = FormCreate\nend\n", "2: Property OnCreat does not exist"},
    {"object Form1: TTestForm\n  Menu = Menu2\n  OnCreate = Missing\nend\n",
     "2: Unresolved reference to Menu2 in Form1.Menu"},
    {"object Form1: TTestForm\n  OnCreate = Missing\n  object X: TNoSuchClass\n  end\nend\n",
     "3: Class TNoSuchClass not found: register it before reading, with RegisterClass<TNoSuchClass, Base>()"},
    {"object Form1: TTestForm\n  OnCreate = Missing\n  Settings.Width = 'wide'\nend\n",
     "3: Invalid property value 'wide' for Form1.Settings.Width: expected an integer"},
    // A class that is not registered is read as a form only at the root, and only into a form.
    {"object Form1: TTestForm1\nend\n", "1: Class TTestForm1 not found: register it before reading, with RegisterClass<TTestForm1, Base>()"},
};

TEST_F(ReadOptions, OtherFaultsStillFailAndLeaveNothingBehind) {
    for (const StrictCase& c : kStrictCases) {
        // A new store and form for each case, so that nothing left by one failed read can hide or
        // cause a failure in the next.
        Lenient lenient;
        lenient.options.UnregisteredRootAsForm = true;
        TTestForm form(nullptr);
        try {
            ReadComponent(&form, c.text, "strict.vfm", lenient.options);
            ADD_FAILURE() << "read without error: " << c.text;
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), std::string("strict.vfm:") + c.message);
        }
        EXPECT_EQ(form.ComponentCount(), 0) << c.text;
        EXPECT_FALSE(form.ComponentState().Contains(csLoading)) << c.text;
        // A failed read reports nothing and keeps nothing.
        EXPECT_TRUE(lenient.reported.empty()) << c.text;
        EXPECT_TRUE(lenient.kept.Empty()) << c.text;
    }
}

TEST_F(ReadOptions, WithoutOptionsAnUnboundMethodFailsAsBefore) {
    TTestForm form(nullptr);
    try {
        ReadComponent(&form, kTestFormText, "strict.vfm");
        ADD_FAILURE() << "read without error";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "strict.vfm:9: Method FormShow referenced by Form1.OnCreate does not exist");
    }
    EXPECT_EQ(form.ComponentCount(), 0);
}

// Roots of form classes that only the file's own program registers.
class UnregisteredRoot : public ReadOptions {
protected:
    // Made with the fixture, before SetUp, and destroyed after the test body has ended, so forms
    // local to a test are gone before their desktop.
    std::unique_ptr<Desktop> desktop = std::make_unique<Desktop>(std::make_unique<HeadlessBackend>());
};

// Both events are unbound when the root is a plain TForm. The tests rely on their lines: OnCreate
// is on 2 and OnClick on 6.
const char* const kFormText = "object Form1: TForm1\n"
                              "  OnCreate = FormCreate\n"
                              "  object PopupMenu1: TPopupMenu\n"
                              "    object mnuNew: TMenuItem\n"
                              "      Caption = 'New'\n"
                              "      OnClick = MnuNewClick\n"
                              "    end\n"
                              "  end\n"
                              "end\n";

TEST_F(UnregisteredRoot, IsReadAsAPlainFormAndWrittenBackUnderItsOwnClass) {
    Lenient lenient;
    lenient.options.UnregisteredRootAsForm = true;
    std::unique_ptr<TComponent> root(ReadComponentFromText(kFormText, "form1.vfm", nullptr, lenient.options));
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->ClassName(), "TForm");
    EXPECT_EQ(root->Name(), "Form1");
    auto* item = As<TMenuItem>(root->FindComponent("mnuNew"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Caption(), "New");
    EXPECT_FALSE(item->OnClick());
    ASSERT_EQ(lenient.reported.size(), 2u);
    EXPECT_EQ(lenient.reported[0].Method, "FormCreate");
    EXPECT_EQ(lenient.reported[1].Line, 6);
    // RootClass returns a pointer, so it is checked here before the next line dereferences it.
    ASSERT_NE(lenient.kept.RootClass(root.get()), nullptr);
    EXPECT_EQ(*lenient.kept.RootClass(root.get()), "TForm1");

    // Written back with the kept names, the text reads the same way again and writes the same.
    const std::string first = WriteComponent(root.get(), lenient.kept);
    // rfind with position 0 can match only at the start of the text, which makes this a "starts
    // with" test.
    EXPECT_EQ(first.rfind("object Form1: TForm1\n", 0), 0u) << first;
    EXPECT_NE(first.find("  OnCreate = FormCreate\n"), std::string::npos) << first;
    EXPECT_NE(first.find("      OnClick = MnuNewClick\n"), std::string::npos) << first;
    // A second, empty store, so the next write can draw only on names gathered from the first
    // written text.
    Lenient again;
    again.options.UnregisteredRootAsForm = true;
    std::unique_ptr<TComponent> back(ReadComponentFromText(first, "again.vfm", nullptr, again.options));
    // Compared with the first written text, not with kFormText: the demand is that a further round
    // trip changes nothing, not that the first write equals the source.
    EXPECT_EQ(WriteComponent(back.get(), again.kept), first);
    // Without the names the root is what it is: a TForm.
    EXPECT_EQ(WriteComponent(root.get()).rfind("object Form1: TForm\n", 0), 0u);
}

TEST_F(UnregisteredRoot, NeedsTheCallersConsent) {
    struct Case {
        bool asForm;
        bool allowUnbound;
        const char* message;
    };
    const Case cases[] = {
        {false, true, "form1.vfm:1: Class TForm1 not found: register it before reading, with RegisterClass<TForm1, Base>()"},
        {true, false, "form1.vfm:2: Method FormCreate referenced by Form1.OnCreate does not exist"},
    };
    for (const Case& c : cases) {
        TReadOptions options;
        options.UnregisteredRootAsForm = c.asForm;
        options.AllowUnboundMethods = c.allowUnbound;
        try {
            // The caller owns the returned root, so the delete frees it should the read succeed
            // against expectation.
            delete ReadComponentFromText(kFormText, "form1.vfm", nullptr, options);
            ADD_FAILURE() << "read without error";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // A registered class that is no form keeps its own class; an unknown nested class fails.
    TReadOptions options;
    options.UnregisteredRootAsForm = true;
    std::unique_ptr<TComponent> menu(
        ReadComponentFromText("object Menu1: TPopupMenu\nend\n", "menu.vfm", nullptr, options));
    EXPECT_STREQ(menu->ClassName(), "TPopupMenu");
    // The root TForm1 is accepted under this option, so the error can come only from the nested
    // TForm2: the option does not reach below the root.
    EXPECT_THROW(delete ReadComponentFromText("object Form1: TForm1\n  object X: TForm2\n  end\nend\n", "nested.vfm",
                                              nullptr, options),
                 EReadError);
}

// The form exists before the read and has no name; it takes the name and the children from the
// file, while the file's class name goes to the store.
TEST_F(UnregisteredRoot, ReadsIntoAnExistingForm) {
    Lenient lenient;
    lenient.options.UnregisteredRootAsForm = true;
    TForm form(nullptr);
    ReadComponent(&form, kFormText, "form1.vfm", lenient.options);
    EXPECT_EQ(form.Name(), "Form1");
    EXPECT_NE(form.FindComponent("mnuNew"), nullptr);
    EXPECT_EQ(WriteComponent(&form, lenient.kept).rfind("object Form1: TForm1\n", 0), 0u);
    // Read again from a file of its own class, the form is written under that class.
    ReadComponent(&form, "object Form1: TForm\nend\n", "form.vfm", lenient.options);
    // The same store served both reads, so the TForm1 kept by the first must be gone after the
    // second. The line break in the compared text matters: without it "TForm1" would match too.
    EXPECT_EQ(WriteComponent(&form, lenient.kept).rfind("object Form1: TForm\n", 0), 0u);
}

} // namespace
} // namespace vb::test
