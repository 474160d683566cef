#pragma once
// The common controls of the platform's own library. TProgressBar: how far a task has come,
// from Min to Max, as blocks (or with Smooth a solid bar) in the selection colour inside a
// sunken frame, across or (pbVertical) from the bottom up.
#include "platform/forms/Control.h"

namespace vb {

enum TProgressBarOrientation : int { pbHorizontal, pbVertical };

class TProgressBar : public TCustomControl {
    VB_CLASS(TProgressBar, TCustomControl)
public:
    explicit TProgressBar(TComponent* AOwner);
    ~TProgressBar() override;
    int Min() const { return min_; }
    int Max() const { return max_; }
    // Position stays within Min and Max; a Min above Max moves Max along (and the other way).
    void SetMin(int Value);
    void SetMax(int Value);
    int Position() const { return position_; }
    void SetPosition(int Value);
    int Step() const { return step_; }
    void SetStep(int Value) { step_ = Value; }
    bool Smooth() const { return smooth_; }
    void SetSmooth(bool Value);
    TProgressBarOrientation Orientation() const { return orientation_; }
    void SetOrientation(TProgressBarOrientation Value);
    // Moves Position on by Step (StepBy: by Delta), no further than Max.
    void StepIt() { StepBy(step_); }
    void StepBy(int Delta);
    // The part of the inside that the position fills, client coordinates.
    TRect FilledRect() const;
    void Loaded() override;

protected:
    void Paint() override;

private:
    int min_ = 0, max_ = 100, position_ = 0, step_ = 10;
    bool smooth_ = false;
    TProgressBarOrientation orientation_ = pbHorizontal;
};

} // namespace vb
