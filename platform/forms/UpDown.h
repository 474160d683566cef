#pragma once
// TUpDown: a pair of arrow buttons that step Position by Increment between Min and Max (past an
// end: to the other with Wrap, else it stops). With an Associate (an edit) it sits against the
// edit's right (or, with udLeft, left) side, shows the position as the edit's text (with
// thousands separated when Thousands), takes the edit's typed number as the position before a
// step, and with ArrowKeys steps on Up and Down pressed in the edit.
//
// A step asks OnChanging first (AllowChange false keeps the position), then sets the position and
// raises OnClick with the button (btNext up or right, btPrev down or left). A held button repeats.
#include "platform/forms/Control.h"

namespace vb {

enum TUDAlignButton : int { udLeft, udRight };
enum TUDOrientation : int { udHorizontal, udVertical };
enum TUDBtnType : int { btNext, btPrev };

using TUDClickEvent = TMethod<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = TMethod<void(TObject* Sender, bool& AllowChange)>;

class TUpDown : public TCustomControl {
    VB_CLASS(TUpDown, TCustomControl)
public:
    explicit TUpDown(TComponent* AOwner);
    ~TUpDown() override;

    TWinControl* Associate() const { return associate_; }
    // Attaches to the control (nil: none): outside reading, the up-down moves against it and
    // the control narrows by the up-down's width.
    void SetAssociate(TWinControl* Value);
    TUDAlignButton AlignButton() const { return alignButton_; }
    void SetAlignButton(TUDAlignButton Value) { alignButton_ = Value; }
    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetMin(int Value);
    void SetMax(int Value);
    int Position() const { return position_; }
    void SetPosition(int Value);
    int Increment() const { return increment_; }
    void SetIncrement(int Value) { increment_ = Value; }
    bool Wrap() const { return wrap_; }
    void SetWrap(bool Value) { wrap_ = Value; }
    bool ArrowKeys() const { return arrowKeys_; }
    void SetArrowKeys(bool Value) { arrowKeys_ = Value; }
    bool Thousands() const { return thousands_; }
    void SetThousands(bool Value);
    TUDOrientation Orientation() const { return orientation_; }
    void SetOrientation(TUDOrientation Value);
    const TUDClickEvent& OnClick() const { return onClick_; }
    void SetOnClick(TUDClickEvent Value) { onClick_ = std::move(Value); }
    const TUDChangingEvent& OnChanging() const { return onChanging_; }
    void SetOnChanging(TUDChangingEvent Value) { onChanging_ = std::move(Value); }

    // One step as a press of the button does.
    void Step(TUDBtnType Button);
    // The two buttons, client coordinates: btNext is the upper (or right) one.
    TRect ButtonRect(TUDBtnType Button) const;
    // The position as the associate shows it.
    std::string PositionText() const;
    void Loaded() override;

protected:
    void Paint() override;
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void attach(bool Place);
    void detach();
    void showPosition();
    void readAssociate();

    TWinControl* associate_ = nullptr;
    TUDAlignButton alignButton_ = udRight;
    TUDOrientation orientation_ = udVertical;
    int min_ = 0, max_ = 100, position_ = 0, increment_ = 1;
    bool wrap_ = false;
    bool arrowKeys_ = true;
    bool thousands_ = true;
    int pressed_ = -1; // the button held down (a TUDBtnType), or -1
    bool hot_ = false; // the mouse is over the held button
    TUDClickEvent onClick_;
    TUDChangingEvent onChanging_;
};

} // namespace vb
