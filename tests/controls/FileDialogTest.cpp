// The open, save and colour dialogs driven as a user drives them, and their storage.
#include "platform/forms/Dialogs.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/StdCtrls.h"
#include "platform/forms/StringList.h"
#include "tests/controls/ControlsFixture.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace vb::test {
namespace {

namespace fs = std::filesystem;

// Fixture for running the file and colour dialogs against a real scratch folder. Execute blocks
// until its dialog closes, so a test queues its steps with OnIdleSteps first and then calls
// Execute; the modal loop runs one step each time its queue goes empty. A step presses keys or
// sets fields, and the step after it reads what came of that. What must outlive the dialog is
// copied into locals and compared once Execute has returned.
class FileDialogTest : public ControlsFixture {
protected:
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders. Anything left under that name is removed first, since a stray file would
    // change the expected listings. Creating Sub creates the folder above it too.
    FileDialogTest() : folder(fs::temp_directory_path() / ("vb-dialog-" + std::to_string(::getpid()))) {
        fs::remove_all(folder);
        fs::create_directories(folder / "Sub");
        // The names cover an upper-case extension, one that *.txt must not match, and a dot file
        // that matches *.txt but is expected in no listing. Each stream is a temporary, closed at
        // the end of its statement, so the files are on disk before a dialog looks.
        for (const char* name : {"b.txt", "A.TXT", "notes.md", ".hidden.txt"}) std::ofstream(folder / name) << "x";
        std::ofstream(folder / "Sub" / "inner.txt") << "x";
    }
    ~FileDialogTest() override { fs::remove_all(folder); }

    // Looks in whichever modal form is topmost at the moment of the call, so it belongs inside a
    // step: while a message is open it searches the message, not the dialog beneath. EXPECT_NE is
    // used because an ASSERT cannot return from a function that has a result. A missing name gives
    // null.
    template <class T>
    T* Find(const char* name) {
        TForm* box = ModalForm();
        EXPECT_NE(box, nullptr);
        return box ? As<T>(box->FindComponent(name)) : nullptr;
    }
    // Needs a file dialog on top, as the list is used without a null check. The lines are returned
    // by value, so they can be compared after the dialog is gone.
    std::vector<std::string> Listed() { return Find<TListBox>("FileList")->Lines(); }

    fs::path folder;
};

TEST_F(FileDialogTest, TheOpenDialogListsTheFolderByFilterAndTakesATypedName) {
    ShowForm();
    auto* dialog = new TOpenDialog(form);
    dialog->SetInitialDir(folder.string());
    dialog->SetFilter("Text files (*.txt)|*.txt|All files|*.*");
    dialog->SetOptions(dialog->Options() | OpenOption(ofFileMustExist));
    std::vector<std::string> first, all;
    // The four steps switch the filter, type a name that does not exist, close the message, and
    // then give a name that does. Keys pressed in one step are handled before the next one starts,
    // which is why the new listing is read a step later.
    OnIdleSteps({[&] {
                     EXPECT_EQ(ModalForm()->Caption(), "Open");
                     first = Listed();
                     EXPECT_TRUE(Find<TEdit>("FileName")->Focused());
                     desktop->PressKey(VK_TAB); // the filter list
                     desktop->PressKey(VK_DOWN);
                 },
                 [&] {
                     all = Listed();
                     Find<TEdit>("FileName")->SetFocus();
                     desktop->TypeText("missing");
                     desktop->PressKey(VK_RETURN); // not found: a message, the dialog stays
                 },
                 [&] { desktop->PressKey(VK_RETURN); }, // closes the message
                 [&] {
                     // A failed ASSERT here leaves only this lambda, not the test; it guards the
                     // calls on ModalForm below.
                     ASSERT_NE(ModalForm(), nullptr);
                     EXPECT_EQ(ModalForm()->Name(), "OpenDialog");
                     Find<TEdit>("FileName")->SetText("notes.md");
                     desktop->PressKey(VK_RETURN);
                 }});
    EXPECT_TRUE(dialog->Execute());
    // The mask *.txt takes A.TXT as well, and folders are listed whatever the filter is. Under *.*
    // notes.md joins them, while .hidden.txt stays out of both lists.
    EXPECT_EQ(first, (std::vector<std::string>{"[..]", "[Sub]", "A.TXT", "b.txt"}));
    EXPECT_EQ(all, (std::vector<std::string>{"[..]", "[Sub]", "A.TXT", "b.txt", "notes.md"}));
    EXPECT_EQ(dialog->FileName(), (folder / "notes.md").string());
    // The index counts from 1: Down moved from the first filter entry to the second, and Execute
    // hands that choice back.
    EXPECT_EQ(dialog->FilterIndex(), 2);
    ASSERT_FALSE(app->ShownMessages().empty());
    EXPECT_EQ(app->ShownMessages().back(), (folder / "missing").string() + "\nFile not found.");
}

// Return on a folder's line opens that folder within the same dialog instead of closing it. Escape
// then makes Execute return false, and FileName keeps its old value although the user had moved to
// another folder.
TEST_F(FileDialogTest, FoldersOpenFromTheListAndEscapeChangesNothing) {
    ShowForm();
    auto* dialog = new TOpenDialog(form);
    dialog->SetInitialDir(folder.string());
    dialog->SetFileName("old.txt");
    std::vector<std::string> inside;
    OnIdleSteps({[&] {
                     auto* list = Find<TListBox>("FileList");
                     list->SetFocus();
                     // Folders are looked up as they are displayed, brackets included.
                     list->SetItemIndex(list->IndexOf("[Sub]"));
                     desktop->PressKey(VK_RETURN);
                 },
                 [&] {
                     inside = Listed();
                     EXPECT_EQ(Find<TEdit>("Folder")->Text(), (folder / "Sub").string());
                     desktop->PressKey(VK_ESCAPE);
                 }});
    EXPECT_FALSE(dialog->Execute());
    EXPECT_EQ(inside, (std::vector<std::string>{"[..]", "inner.txt"}));
    EXPECT_EQ(dialog->FileName(), "old.txt");
}

// Typing b with the default extension txt gives b.txt, which the fixture has created, so the
// prompt must appear. Refusing it returns to the dialog with the name still there: the second
// Return asks again without any retyping, and Alt+Y accepts.
TEST_F(FileDialogTest, TheSaveDialogAddsTheExtensionAndAsksBeforeReplacing) {
    ShowForm();
    auto* dialog = new TSaveDialog(form);
    dialog->SetInitialDir(folder.string());
    dialog->SetDefaultExt("txt");
    dialog->SetOptions(dialog->Options() | OpenOption(ofOverwritePrompt));
    OnIdleSteps({[&] {
                     EXPECT_EQ(ModalForm()->Caption(), "Save As");
                     EXPECT_EQ(Find<TButton>("OK")->Caption(), "&Save");
                     desktop->TypeText("b");
                     desktop->PressKey(VK_RETURN);
                 },
                 [&] {
                     EXPECT_EQ(ModalForm()->Name(), "ConfirmForm");
                     desktop->PressKey(VK_ESCAPE); // No: the dialog stays
                 },
                 [&] {
                     EXPECT_EQ(ModalForm()->Name(), "SaveDialog");
                     desktop->PressKey(VK_RETURN);
                 },
                 [&] { desktop->PressKey('Y', kmAlt); }});
    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(dialog->FileName(), (folder / "b.txt").string());
    // The question gives the bare file name, unlike the not-found message, which gives the full
    // path.
    EXPECT_EQ(app->ShownMessages().back(), "b.txt already exists.\nDo you want to replace it?");
}

// One dialog object is executed four times, with the option for several files switched off before
// the last run. Files and FileName are checked after a run, before the next one replaces them.
TEST_F(FileDialogTest, SeveralFilesAreChosenWithCtrlAndShiftOrTypedInQuotes) {
    ShowForm();
    auto* dialog = new TOpenDialog(form);
    dialog->SetInitialDir(folder.string());
    dialog->SetOptions(dialog->Options() | OpenOption(ofAllowMultiSelect) | OpenOption(ofFileMustExist));
    // Clicks without calling Pump, because the modal loop handles the click before the next step
    // runs. That is also why each click has a step of its own.
    auto clickLine = [&](const char* name, KeyModifiers modifiers) {
        auto* list = Find<TListBox>("FileList");
        const TRect r = list->ItemRect(list->IndexOf(name));
        const TPoint p = list->ClientToScreen(Point(r.Left + 5, r.Top + 2));
        desktop->Click(p.X, p.Y, MouseButton::Left, modifiers);
    };
    std::string typed;
    OnIdleSteps({[&] { clickLine("A.TXT", kmNone); },
                 [&] { clickLine("notes.md", kmCtrl); },
                 [&] {
                     // The names of the files selected, in quotes, in the list's order.
                     typed = Find<TEdit>("FileName")->Text();
                     desktop->PressKey(VK_RETURN);
                 }});
    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(typed, "\"A.TXT\" \"notes.md\"");
    EXPECT_EQ(dialog->Files()->Lines(), (std::vector<std::string>{(folder / "A.TXT").string(), (folder / "notes.md").string()}));
    // With several files chosen, FileName is the first of Files.
    EXPECT_EQ(dialog->FileName(), (folder / "A.TXT").string());
    // Shift selects a run; the folders in it are no files.
    OnIdleSteps({[&] { clickLine("[Sub]", kmNone); },
                 [&] { clickLine("b.txt", kmShift); },
                 [&] {
                     typed = Find<TEdit>("FileName")->Text();
                     desktop->PressKey(VK_RETURN);
                 }});
    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(typed, "\"A.TXT\" \"b.txt\"");
    EXPECT_EQ(dialog->Files()->Count(), 2);
    // Typed in quotes, in the order typed; each must exist.
    OnIdleSteps({[&] {
                     Find<TEdit>("FileName")->SetText("\"b.txt\" \"missing.txt\"");
                     desktop->PressKey(VK_RETURN);
                 },
                 [&] { desktop->PressKey(VK_RETURN); }, // the message
                 [&] {
                     // A typed name may lead into a subfolder and is resolved against the current
                     // folder. Extra blanks between the quoted names do not matter.
                     Find<TEdit>("FileName")->SetText("\"Sub/inner.txt\"  \"b.txt\"");
                     desktop->PressKey(VK_RETURN);
                 }});
    EXPECT_TRUE(dialog->Execute());
    // One missing name holds back the whole entry, although b.txt beside it exists.
    EXPECT_EQ(app->ShownMessages().back(), (folder / "missing.txt").string() + "\nFile not found.");
    EXPECT_EQ(dialog->Files()->Lines(), (std::vector<std::string>{(folder / "Sub" / "inner.txt").string(), (folder / "b.txt").string()}));
    // Without the option several names are refused; one name in quotes is taken as written.
    dialog->SetOptions(dialog->Options() & ~OpenOption(ofAllowMultiSelect));
    OnIdleSteps({[&] {
                     EXPECT_FALSE(Find<TListBox>("FileList")->MultiSelect());
                     Find<TEdit>("FileName")->SetText("\"b.txt\" \"A.TXT\"");
                     desktop->PressKey(VK_RETURN);
                 },
                 [&] { desktop->PressKey(VK_RETURN); },
                 [&] {
                     Find<TEdit>("FileName")->SetText("\"b.txt\"");
                     desktop->PressKey(VK_RETURN);
                 }});
    EXPECT_TRUE(dialog->Execute());
    // The refused text is shown just as it was typed, with no folder put before it.
    EXPECT_EQ(app->ShownMessages().back(), "\"b.txt\" \"A.TXT\"\nThe file name is not valid.");
    EXPECT_EQ(dialog->Files()->Lines(), (std::vector<std::string>{(folder / "b.txt").string()}));
    EXPECT_EQ(dialog->FileName(), (folder / "b.txt").string());
}

// Blank text gives no names. Text without quotes is a single name, trimmed at its ends but keeping
// its inner blanks. Quoted names need no blank between them, an empty pair is skipped, and a quote
// left open runs to the end of the text.
TEST(FileDialogNames, TypedNamesSplitAtTheirQuotes) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"", {}},
        {"   ", {}},
        {"  plain name.txt ", {"plain name.txt"}},
        {"\"a b.txt\" \"c.txt\"", {"a b.txt", "c.txt"}},
        {"\"a.txt\"\"b.txt\"", {"a.txt", "b.txt"}},
        {"\"\" \"x\"", {"x"}},
        {"\"open to the end", {"open to the end"}},
    };
    for (const auto& [text, names] : cases) EXPECT_EQ(TOpenDialog::SplitFileNames(text), names) << text;
}

// A mask must cover the whole name, so *.txt rejects x.txt.bak, and ? stands for exactly one
// character. As an exception *.* also takes names without a dot, such as README.
TEST(FileDialogMasks, MasksMatchWithoutCaseAndFiltersSplitIntoPairs) {
    EXPECT_TRUE(TOpenDialog::MatchesMask("Notes.TXT", "*.txt"));
    EXPECT_TRUE(TOpenDialog::MatchesMask("README", "*.*"));
    EXPECT_TRUE(TOpenDialog::MatchesMask("a1.c", "a?.c"));
    EXPECT_FALSE(TOpenDialog::MatchesMask("a12.c", "a?.c"));
    EXPECT_FALSE(TOpenDialog::MatchesMask("x.txt.bak", "*.txt"));
    TOpenDialog dialog(nullptr);
    // Splitting at the bars gives three parts: a description with its masks, then a description
    // alone. The masks split at the semicolon and lose the blank, and the lone description gets
    // the mask * instead of being dropped.
    dialog.SetFilter("Pictures|*.png; *.jpg|Broken");
    const auto entries = dialog.FilterEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Masks, (std::vector<std::string>{"*.png", "*.jpg"}));
    EXPECT_EQ(entries[1].Description, "Broken");
    EXPECT_EQ(entries[1].Masks, (std::vector<std::string>{"*"}));
}

// TColor keeps red in its lowest byte, while the value box shows red first. So 0x0000FF appears as
// FF0000, and a typed 123456 comes back as 0x563412. The dialog's colour changes only when Execute
// returns true.
TEST_F(FileDialogTest, TheColorDialogIsDrivenByArrowsAndTypedValues) {
    ShowForm();
    auto* dialog = new TColorDialog(form);
    dialog->SetColor(static_cast<TColor>(0x0000FF)); // red
    OnIdleSteps({[&] {
                     EXPECT_EQ(Find<TEdit>("ColorValue")->Text(), "FF0000");
                     EXPECT_TRUE(Find<TControl>("BasicColors") != nullptr);
                     desktop->PressKey(VK_RIGHT); // yellow, beside red
                 },
                 [&] {
                     EXPECT_EQ(Find<TEdit>("ColorValue")->Text(), "FFFF00");
                     desktop->PressKey(VK_RETURN);
                 }});
    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(Rgb(dialog->Color()), 0x00FFFFu);
    OnIdleSteps({[&] {
                     Find<TEdit>("ColorValue")->SetFocus();
                     // Selecting everything first makes the typed digits replace the value already
                     // in the box.
                     Find<TEdit>("ColorValue")->SelectAll();
                     desktop->TypeText("123456");
                 },
                 [&] { desktop->PressKey(VK_ESCAPE); }});
    EXPECT_FALSE(dialog->Execute());
    EXPECT_EQ(Rgb(dialog->Color()), 0x00FFFFu);
    OnIdleSteps({[&] {
                     Find<TEdit>("ColorValue")->SetFocus();
                     Find<TEdit>("ColorValue")->SelectAll();
                     desktop->TypeText("123456");
                 },
                 [&] { desktop->PressKey(VK_RETURN); }});
    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(Rgb(dialog->Color()), 0x563412u);
}

TEST_F(FileDialogTest, TheColorDialogShowsAddsAndWritesBackTheCustomColors) {
    ShowForm();
    auto* dialog = new TColorDialog(form);
    // Slots are named ColorA to ColorP, in either case, with values in TColor's byte order.
    // FFFFFFFF marks an empty slot, and Other is not a slot at all.
    dialog->CustomColors()->SetLines({"ColorA=0000FF", "ColorB=FFFFFFFF", "Other=1", "colorc=00ff00", "ColorD=nonsense"});
    EXPECT_EQ(dialog->CustomColor(0), clRed);
    EXPECT_EQ(dialog->CustomColor(1), clNone);
    EXPECT_EQ(dialog->CustomColor(2), clLime);
    EXPECT_EQ(dialog->CustomColor(3), clNone); // not a number: an empty slot
    EXPECT_EQ(dialog->CustomColor(15), clNone);
    // The swatch of a slot, on the screen.
    auto swatch = [&](int slot) {
        auto* grid = Find<TControl>("CustomColors");
        desktop->Screenshot();
        // Swatches lie eight to a row, 22 pixels apart, and 11 more reaches the middle of one.
        // Slot 2 is read at (55, 11), and slot 9 would be at (33, 33).
        return Rgb(PixelAt(grid, (slot % 8) * 22 + 11, (slot / 8) * 22 + 11));
    };
    OnIdleSteps({[&] {
                     EXPECT_EQ(swatch(0), Rgb(clRed));
                     EXPECT_EQ(swatch(1), Rgb(clWhite));
                     EXPECT_EQ(swatch(2), Rgb(clLime));
                     EXPECT_TRUE(Find<TButton>("AddCustom")->Enabled());
                     EXPECT_EQ(Find<TButton>("AddCustom")->Caption(), "&Add to Custom Colors");
                     // A custom swatch chooses its colour and marks its slot.
                     Find<TWinControl>("CustomColors")->SetFocus();
                     // Right goes to slot B and Left comes back to A, so the next step finds A's
                     // red in the value box.
                     desktop->PressKey(VK_RIGHT);
                     desktop->PressKey(VK_LEFT);
                 },
                 [&] {
                     EXPECT_EQ(Find<TEdit>("ColorValue")->Text(), "FF0000");
                     desktop->PressKey(VK_RIGHT); // slot B, empty: white
                 },
                 [&] {
                     EXPECT_EQ(Find<TEdit>("ColorValue")->Text(), "FFFFFF");
                     Find<TEdit>("ColorValue")->SetFocus();
                     Find<TEdit>("ColorValue")->SelectAll();
                     desktop->TypeText("123456");
                 },
                 [&] {
                     // Added into the marked slot B; the next one, C, is marked for another.
                     Find<TButton>("AddCustom")->Click();
                     // Calling Click from code leaves the focus in the value box, so these digits
                     // still go there.
                     Find<TEdit>("ColorValue")->SelectAll();
                     desktop->TypeText("ABCDEF");
                 },
                 [&] { Find<TButton>("AddCustom")->Click(); },
                 [&] {
                     EXPECT_EQ(swatch(1), 0x563412u);
                     // The second colour landed in slot C, over the lime that was there.
                     EXPECT_EQ(swatch(2), 0xEFCDABu);
                     desktop->PressKey(VK_RETURN);
                 }});
    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(Rgb(dialog->Color()), 0xEFCDABu);
    // All sixteen slots written back where their lines were, the other line kept.
    std::vector<std::string> expected = {"ColorA=0000FF", "ColorB=563412", "Other=1", "ColorC=EFCDAB", "ColorD=FFFFFFFF"};
    // E to P had no lines, so these twelve are appended. With the five above that makes 17:
    // sixteen slots and the line that is not one.
    for (char slot = 'E'; slot <= 'P'; ++slot) expected.push_back(std::string("Color") + slot + "=FFFFFFFF");
    EXPECT_EQ(dialog->CustomColors()->Lines(), expected);
    // Cancel leaves them; cdPreventFullOpen turns adding off.
    OnIdleSteps({[&] { Find<TButton>("AddCustom")->Click(); }, [&] { desktop->PressKey(VK_ESCAPE); }});
    EXPECT_FALSE(dialog->Execute());
    EXPECT_EQ(dialog->CustomColors()->Lines(), expected);
    // This replaces the whole option set, leaving cdPreventFullOpen as the only option on.
    dialog->SetOptions(ColorDialogOption(cdPreventFullOpen));
    // Starts as true so that the check below fails if the step never runs.
    bool enabled = true;
    OnIdleSteps({[&] { enabled = Find<TButton>("AddCustom")->Enabled(); }, [&] { desktop->PressKey(VK_ESCAPE); }});
    dialog->Execute();
    EXPECT_FALSE(enabled);
}

// Reads a form with the three dialogs from text, checks a few properties, and writes it out again.
// The result must equal the input character for character, so property order, indentation and
// number format count, and a property absent from the text, such as SaveDialog1's FileName, must
// not appear in the output.
TEST(FileDialogStorage, TheDialogsAreStoredAsTheDesignerWritesThem) {
    const std::string text = R"(object Form2: TForm
  Left = 0
  Top = 0
  Caption = 'Dialogs'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  ClientHeight = 200
  ClientWidth = 300
  object OpenDialog1: TOpenDialog
    DefaultExt = 'txt'
    FileName = 'readme.txt'
    Filter = 'Text files (*.txt)|*.txt|All files (*.*)|*.*'
    FilterIndex = 2
    InitialDir = '/tmp'
    Options = [ofHideReadOnly, ofFileMustExist, ofEnableSizing]
    Title = 'Open a text'
    Left = 24
    Top = 8
  end
  object SaveDialog1: TSaveDialog
    Options = [ofOverwritePrompt, ofHideReadOnly, ofEnableSizing]
    Left = 56
    Top = 8
  end
  object ColorDialog1: TColorDialog
    Color = clRed
    CustomColors.Strings = (
      'ColorA=0000FF'
      'ColorB=FFFFFFFF')
    Options = [cdFullOpen]
    Left = 88
    Top = 65528
  end
end
)";
    // The pointer owns the form that was read; the dialogs found through it are only borrowed and
    // must not be used after it is gone.
    std::unique_ptr<TComponent> read(ReadComponentFromText(text, "Dialogs.vfm", nullptr));
    auto* open = As<TOpenDialog>(read->FindComponent("OpenDialog1"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->FilterIndex(), 2);
    EXPECT_TRUE(open->Options() & OpenOption(ofFileMustExist));
    EXPECT_NE(As<TSaveDialog>(read->FindComponent("SaveDialog1")), nullptr);
    EXPECT_EQ(As<TColorDialog>(read->FindComponent("ColorDialog1"))->Color(), clRed);
    EXPECT_EQ(As<TColorDialog>(read->FindComponent("ColorDialog1"))->CustomColor(0), clRed);
    EXPECT_EQ(WriteComponent(read.get()), text);
}

} // namespace
} // namespace vb::test
