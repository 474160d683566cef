// Fonts, bitmaps and image lists in form files.
#include "TestClasses.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/gdi/GraphicsObjects.h"

#include <gtest/gtest.h>

namespace vb::test {
namespace {

// A component with an owned font, written by copying as the settings objects' fonts are.
class TFontHolder : public TComponent {
    VB_CLASS(TFontHolder)
public:
    using TComponent::TComponent;
    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* Value) { font_->Assign(Value); }

private:
    std::unique_ptr<TFont> font_ = std::make_unique<TFont>();
};

void registerGraphicsTestClasses() {
    static const bool registered = [] {
        RegisterClass<TFontHolder, TComponent>().Object("Font", &TFontHolder::Font, &TFontHolder::SetFont);
        return true;
    }();
    (void)registered;
}

TEST(GraphicsStream, FontsStoreEveryAttributeButADefaultPitch) {
    registerGraphicsTestClasses();
    TFontHolder holder(nullptr);
    holder.SetName("Holder1");
    EXPECT_EQ(WriteComponent(&holder), "object Holder1: TFontHolder\n"
                                       "  Font.Charset = DEFAULT_CHARSET\n"
                                       "  Font.Color = clWindowText\n"
                                       "  Font.Height = -11\n"
                                       "  Font.Name = 'Tahoma'\n"
                                       "  Font.Style = []\n"
                                       "end\n");
    const char* text = "object Holder1: TFontHolder\n"
                       "  Font.Charset = ANSI_CHARSET\n"
                       "  Font.Color = clWhite\n"
                       "  Font.Height = -19\n"
                       "  Font.Name = 'Times New Roman'\n"
                       "  Font.Pitch = fpFixed\n"
                       "  Font.Style = [fsBold, fsItalic]\n"
                       "end\n";
    TFont* owned = holder.Font();
    ReadComponent(&holder, text, "font.vfm");
    EXPECT_EQ(holder.Font(), owned); // the owned font was written into, never replaced
    EXPECT_EQ(holder.Font()->Charset(), ANSI_CHARSET);
    EXPECT_EQ(holder.Font()->Style(), (TFontStyles{fsBold, fsItalic}));
    EXPECT_EQ(holder.Font()->Pitch(), fpFixed);
    EXPECT_EQ(WriteComponent(&holder), text);

    // A charset without a name is written as its number.
    holder.Font()->SetCharset(99);
    EXPECT_NE(WriteComponent(&holder).find("  Font.Charset = 99\n"), std::string::npos);
}

TEST(GraphicsStream, ObjectPropertiesCopyWithAssign) {
    registerGraphicsTestClasses();
    TFontHolder holder(nullptr);
    TFont other;
    other.SetName("Arial");
    const TPropInfo* p = FindClassInfo("TFontHolder")->FindProperty("Font");
    ASSERT_NE(p, nullptr);
    TFont* owned = holder.Font();
    p->SetObject(&holder, &other);
    EXPECT_EQ(holder.Font(), owned);
    EXPECT_EQ(holder.Font()->Name(), "Arial");
    TTestFont wrong;
    EXPECT_THROW(p->SetObject(&holder, &wrong), EConvertError);
}

TEST(GraphicsStream, AbsurdFontHeightIsRefused) {
    registerGraphicsTestClasses();
    TFontHolder holder(nullptr);
    try {
        ReadComponent(&holder, "object H: TFontHolder\n  Font.Height = -100000\nend\n", "font.vfm");
        ADD_FAILURE();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(),
                  "font.vfm:2: Invalid property value -100000 for H.Font.Height: the value must lie between -1000 and 1000");
    }
}

} // namespace
} // namespace vb::test
