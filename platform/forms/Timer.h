#pragma once
// TTimer: raises OnTimer every Interval milliseconds of the desktop's clock while it is Enabled,
// has an interval above 0 and a handler, and is not being read from a form file.
#include "platform/core/Closure.h"
#include "platform/core/Object.h"
#include "platform/windows/Windows.h"

namespace vb {

class TTimer : public TComponent {
    VB_CLASS(TTimer, TComponent)
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value);
    // Milliseconds; 0 stops the timer. Raises EInvalidOperation for a negative value.
    UINT Interval() const { return interval_; }
    void SetInterval(UINT Value);
    const TNotifyEvent& OnTimer() const { return onTimer_; }
    void SetOnTimer(TNotifyEvent Value);
    // Whether the desktop's clock is running a timer for it now.
    bool Running() const { return id_ != 0; }

    void Loaded() override;

private:
    void update();
    void stop();

    bool enabled_ = true;
    UINT interval_ = 1000;
    TNotifyEvent onTimer_;
    UINT_PTR id_ = 0;
};

} // namespace vb
