/*
 * Keeps one system timer in step with the enabled flag, the interval and the handler: each setter
 * stores its value and calls update(), which kills the old timer and sets a new one only when the
 * conditions allow.
 */
#include "platform/forms/Timer.h"

namespace vb {

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

TTimer::~TTimer() { stop(); }

void TTimer::SetEnabled(bool Value) {
    enabled_ = Value;
    update();
}

void TTimer::SetInterval(UINT Value) {
    interval_ = Value;
    update();
}

void TTimer::SetOnTimer(TNotifyEvent Value) {
    onTimer_ = std::move(Value);
    update();
}

void TTimer::Loaded() {
    TComponent::Loaded();
    // update() starts nothing while csLoading is set, so a timer read from a form gets its start
    // here.
    update();
}

void TTimer::stop() {
    if (id_) KillTimer(0, id_);
    // Zero marks that no timer is set, so a second stop() does nothing.
    id_ = 0;
}

// A changed interval starts counting again, as the framework's timer does.
void TTimer::update() {
    stop();
    if (!enabled_ || interval_ == 0 || !onTimer_ || ComponentState().Contains(csLoading)) return;
    id_ = SetTimer(0, 0, interval_, [this](HWND, UINT, UINT_PTR, DWORD) {
        if (onTimer_) onTimer_(this);
    });
}

} // namespace vb

#include "platform/forms/private/FrameworkClasses.h"
#include "platform/forms/Properties.h"

namespace vb {

void RegisterTimerClass(TClassRegistry& R) {
    R.Register<TTimer, TComponent>()
        .Boolean("Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Default(true)
        .Integer("Interval", &TTimer::Interval, &TTimer::SetInterval).Default(1000).Range(0, 0x7FFFFFFF)
        .Event("OnTimer", &TTimer::OnTimer, &TTimer::SetOnTimer)
        .DesignPosition();
}

} // namespace vb
