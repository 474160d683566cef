// An exception raised in an event handler reaches the application's exception display; the
// program goes on.
#include "CodeFirstFixture.h"

#include "platform/core/Exceptions.h"
#include "platform/windows/Windows.h"

#include <algorithm>
#include <stdexcept>

namespace vb::test {
namespace {

using HandlerException = CodeFirstFixture;
using testing::ClickMenuItem;
using testing::PopupMenuAt;

// One handler throws the library's own exception type and one a plain std::runtime_error. Both
// must arrive through the fixture's OnException callback, which stores e.what().
TEST_F(HandlerException, AClickHandlerThatRaisesReachesTheApplication) {
    popup->AddItem("Fail", [] { throw EConvertError("'abc' is not a valid integer value"); });
    popup->AddItem("Std", [] { throw std::runtime_error("out of paper"); });
    popup->AddItem("Fine", Record());

    PopupMenuAt(popup, 50, 50);
    ClickMenuItem("Fail");
    // The menu has to be closed although its handler did not return normally.
    EXPECT_FALSE(Open());
    PopupMenuAt(popup, 50, 50);
    ClickMenuItem("Std");
    // The menus still work.
    PopupMenuAt(popup, 50, 50);
    ClickMenuItem("Fine");
    // Comparing the whole list checks the order and also that "Fine" added no third error.
    EXPECT_EQ(errors, (std::vector<std::string>{"'abc' is not a valid integer value", "out of paper"}));
    EXPECT_EQ(clicks, (std::vector<std::string>{"Fine"}));
}

TEST_F(HandlerException, PopupCloseAndPaintHandlersThatRaiseReachTheApplication) {
    popup->AddItem("One", Record());
    TMenuItem* drawn = popup->AddItem("Drawn");
    // Popup called by the program raises to the program; opened by a right click, the
    // application shows the error.
    popup->SetOnPopup([] { throw EInvalidOperation("popup failed"); });
    // This exception goes to the caller and must not be displayed as well: the later comparison
    // allows exactly one "popup failed", from the right click.
    EXPECT_THROW(popup->Popup(50, 50), EInvalidOperation);
    form->SetPopupMenu(popup);
    TPoint inside{20, 20};
    // Clicks are injected in screen coordinates, so the point inside the form is converted first.
    ClientToScreen(form->Handle(), &inside);
    desktop->Click(inside.X, inside.Y, MouseButton::Right);
    testing::PumpMessages();
    ASSERT_EQ(errors, std::vector<std::string>{"popup failed"});

    popup->SetOnPopup(nullptr);
    drawn->SetOnAdvancedDrawItem([](TObject*, TCanvas*, TRect, TOwnerDrawState) { throw EInvalidOperation("paint failed"); });
    PopupMenuAt(popup, 50, 50);
    desktop->Screenshot();
    testing::PumpMessages();
    // The search accepts one report or several, since each paint of the item can raise again.
    EXPECT_NE(std::find(errors.begin(), errors.end(), "paint failed"), errors.end());
    ClickMenuItem("One");
    EXPECT_FALSE(Open());
    EXPECT_EQ(clicks, std::vector<std::string>{"One"});

    // Removed before the next opening, so that the last error can only be the one from closing.
    drawn->SetOnAdvancedDrawItem(nullptr);
    popup->SetOnClose([] { throw EInvalidOperation("close failed"); });
    PopupMenuAt(popup, 50, 50);
    desktop->Click(900, 700); // outside the menu: it closes
    testing::PumpMessages();
    EXPECT_FALSE(Open());
    EXPECT_EQ(errors.back(), "close failed");
    popup->SetOnClose(nullptr);
}

} // namespace
} // namespace vb::test

namespace vb::test {
namespace {
// The popup is deleted while it is still open, so its close handler raises in the middle of the
// deletion.
TEST_F(HandlerException, AHandlerThatRaisesWhileItsMenuIsFreedDoesNotEndTheProgram) {
    popup->AddItem("One");
    popup->SetOnClose([] { throw EInvalidOperation("close failed"); });
    PopupMenuAt(popup, 50, 50);
    ASSERT_TRUE(Open());
    // An exception leaving a destructor would end the program through std::terminate, so the error
    // has to be caught inside.
    delete popup;
    EXPECT_FALSE(Open());
}
} // namespace
} // namespace vb::test
