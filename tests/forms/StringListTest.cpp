// String lists stored by the classes that own them: read into the list and written back as read.
#include "platform/forms/Form.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/StdCtrls.h"

#include <gtest/gtest.h>

#include <memory>

namespace vb {
namespace {

TEST(StringLists, ListBoxItemsAreReadIntoTheListAndWrittenAsRead) {
    const std::string text = R"(object ListBox1: TListBox
  Left = 8
  Top = 8
  Width = 121
  Height = 97
  Items.Strings = (
    'one'
    'two, with ''quotes'''
    ''
    'fun')
  TabOrder = 0
end
)";
    TForm form(nullptr);
    TListBox list(&form);
    list.SetParent(&form);
    ReadComponent(&list, text, "List.vfm");
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"one", "two, with 'quotes'", "", "fun"}));
    EXPECT_EQ(WriteComponent(&list), text);
    // Lines changed by the program are written; none is not written at all.
    list.Items()->Delete(2);
    list.Items()->Add("four");
    EXPECT_NE(WriteComponent(&list).find("    'fun'\n    'four')\n"), std::string::npos) << WriteComponent(&list);
    list.Items()->Clear();
    EXPECT_EQ(WriteComponent(&list).find("Items"), std::string::npos);
    // A list of other values is refused with its line.
    try {
        ReadComponent(&list, "object ListBox1: TListBox\n  Items.Strings = (\n    1)\nend\n", "Bad.vfm");
        ADD_FAILURE();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Bad.vfm:2: Invalid property value (1) for ListBox1.Items.Strings: expected strings");
    }
}

TEST(StringLists, TheSelectionStaysWhileItNamesALine) {
    TListBox list(nullptr);
    list.SetItems({"a", "b", "c"});
    list.SetItemIndex(1);
    list.Items()->Add("d");
    EXPECT_EQ(list.ItemIndex(), 1);
    list.Items()->SetText("x\r\ny\n");
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(list.ItemIndex(), 1);
    list.Items()->Delete(1);
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(list.Items()->Text(), "x\n");
}

} // namespace
} // namespace vb
