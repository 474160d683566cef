// Bevels, shapes and paint boxes: painted on real pixels in the system colours, and stored.
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/Shapes.h"
#include "platform/gdi/Canvas.h"
#include "tests/controls/ControlsFixture.h"

namespace vb::test {
namespace {

// Paints bevels, shapes and a paint box on a form and compares single pixels with the system
// colours or with the colours set on their pens and brushes. Add creates a control of the wanted
// type on the fixture's form; the test then sets its properties, shows the form and reads pixels
// in the control's own coordinates. Later changes need a Pump before the pixels are read again.
// The last test reads the same kinds of control from text and expects the writer to give back that
// text.
class ShapesTest : public ControlsFixture {
public:
    template <class T>
    T* Add(int left, int top, int width, int height) {
        auto* c = new T(form);
        c->SetParent(form);
        c->SetBounds(left, top, width, height);
        return c;
    }
    // Public because a test, which is a derived class, takes this method's address through
    // ShapesTest; C++ does not allow that for a protected member. The cast relies on the handler
    // being connected to paint boxes only.
    void PaintBoxPaint(TObject* Sender) {
        auto* box = static_cast<TPaintBox*>(Sender);
        box->Canvas()->Brush()->SetColor(clRed);
        box->Canvas()->FillRect(Rect(2, 2, 10, 10));
        ++paints;
    }
    int paints = 0;
};

TEST_F(ShapesTest, BevelsDrawTheirEdgesInLightAndShadow) {
    // Keeps the default shape and style, which the checks below expect to be a lowered box.
    auto* box = Add<TBevel>(10, 10, 40, 30);
    auto* raised = Add<TBevel>(60, 10, 40, 30);
    raised->SetStyle(bsRaised);
    auto* top = Add<TBevel>(110, 10, 40, 30);
    top->SetShape(bsTopLine);
    auto* frame = Add<TBevel>(160, 10, 40, 30);
    frame->SetShape(bsFrame);
    ShowForm();
    // The inside is compared with the form's colour because a bevel paints only its edges.
    const TColor shadow = Rgb(clBtnShadow), light = Rgb(clBtnHighlight), face = Rgb(form->Color());
    // Lowered: shadow top and left, light bottom and right.
    EXPECT_EQ(Rgb(PixelAt(box, 0, 10)), shadow);
    EXPECT_EQ(Rgb(PixelAt(box, 20, 0)), shadow);
    EXPECT_EQ(Rgb(PixelAt(box, 39, 10)), light);
    EXPECT_EQ(Rgb(PixelAt(box, 20, 29)), light);
    EXPECT_EQ(Rgb(PixelAt(box, 20, 15)), face);
    EXPECT_EQ(Rgb(PixelAt(raised, 0, 10)), light);
    EXPECT_EQ(Rgb(PixelAt(raised, 39, 10)), shadow);
    // A top line: shadow, then light below it; nothing else.
    EXPECT_EQ(Rgb(PixelAt(top, 20, 0)), shadow);
    EXPECT_EQ(Rgb(PixelAt(top, 20, 1)), light);
    EXPECT_EQ(Rgb(PixelAt(top, 0, 15)), face);
    // An etched frame: a shadow ring with a light ring one pixel inside and below it.
    EXPECT_EQ(Rgb(PixelAt(frame, 0, 10)), shadow);
    EXPECT_EQ(Rgb(PixelAt(frame, 1, 10)), light);
    EXPECT_EQ(Rgb(PixelAt(frame, 38, 10)), shadow);
    EXPECT_EQ(Rgb(PixelAt(frame, 39, 10)), light);
}

TEST_F(ShapesTest, ShapesFillWithTheirBrushAndOutlineWithTheirPen) {
    auto* rect = Add<TShape>(10, 10, 60, 40);
    rect->Brush()->SetColor(clYellow);
    rect->Pen()->SetColor(clBlue);
    auto* circle = Add<TShape>(80, 10, 60, 40);
    circle->SetShape(stCircle);
    circle->Brush()->SetColor(clLime);
    ShowForm();
    EXPECT_EQ(Rgb(PixelAt(rect, 0, 0)), Rgb(clBlue));
    EXPECT_EQ(Rgb(PixelAt(rect, 59, 39)), Rgb(clBlue));
    EXPECT_EQ(Rgb(PixelAt(rect, 30, 20)), Rgb(clYellow));
    // The circle is as large as the shorter side, centred: its corners show the form.
    EXPECT_EQ(circle->FigureRect(), Rect(10, 0, 50, 40));
    EXPECT_EQ(Rgb(PixelAt(circle, 30, 20)), Rgb(clLime));
    // Inside the figure's square but outside the round outline; the next point lies outside the
    // square.
    EXPECT_EQ(Rgb(PixelAt(circle, 11, 1)), Rgb(form->Color()));
    EXPECT_EQ(Rgb(PixelAt(circle, 5, 20)), Rgb(form->Color()));
    // A change of the brush repaints.
    rect->Brush()->SetColor(clRed);
    Pump();
    EXPECT_EQ(Rgb(PixelAt(rect, 30, 20)), Rgb(clRed));
}

TEST_F(ShapesTest, APaintBoxIsPaintedByItsHandler) {
    auto* box = Add<TPaintBox>(10, 10, 50, 50);
    // Connected before the form shows, so the first paint already calls it.
    box->SetOnPaint(TNotifyEvent::Bind<&ShapesTest::PaintBoxPaint>(this));
    ShowForm();
    // How often a window repaints is not fixed, so only a first call is required.
    EXPECT_GT(paints, 0);
    EXPECT_EQ(Rgb(PixelAt(box, 5, 5)), Rgb(clRed));
    EXPECT_EQ(Rgb(PixelAt(box, 20, 20)), Rgb(form->Color()));
}

TEST_F(ShapesTest, TheyAreStoredAsTheDesignerWritesThem) {
    // Bevel1 has no Style line: a property that keeps its default must stay out of the written
    // text as well.
    const std::string text = R"(object Form2: TForm
  Left = 0
  Top = 0
  Caption = 'Shapes'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  ClientHeight = 200
  ClientWidth = 300
  object Bevel1: TBevel
    Left = 8
    Top = 8
    Width = 284
    Height = 2
    Shape = bsTopLine
  end
  object Shape1: TShape
    Left = 8
    Top = 16
    Width = 65
    Height = 65
    Brush.Color = clYellow
    Pen.Color = clRed
    Pen.Width = 2
    Shape = stRoundRect
  end
  object PaintBox1: TPaintBox
    Left = 80
    Top = 16
    Width = 105
    Height = 105
  end
end
)";
    std::unique_ptr<TComponent> read(ReadComponentFromText(text, "Shapes.vfm", nullptr));
    auto* shape = As<TShape>(read->FindComponent("Shape1"));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Shape(), stRoundRect);
    EXPECT_EQ(shape->Pen()->Width(), 2);
    EXPECT_EQ(As<TBevel>(read->FindComponent("Bevel1"))->Shape(), bsTopLine);
    EXPECT_EQ(WriteComponent(read.get()), text);
}

} // namespace
} // namespace vb::test
