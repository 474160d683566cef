// The desktop's list of forms observers and the notifications the controls send it.
#include "platform/forms/FormsObserver.h"

#include "platform/windows/Desktop.h"

#include <algorithm>
#include <vector>

namespace vb {

namespace {

// Only the address counts: it is the key under which the list is stored in the desktop and found
// again. The value is not read.
const int kPartKey = 0;

struct FormsObservers final : DesktopPart {
    std::vector<TFormsObserver*> list;
};

// Returns null without a current desktop, and also when no list exists yet and Make is false, so
// callers test the result. Only adding an observer passes true; telling and removing never make a
// list.
FormsObservers* Observers(bool Make) {
    Desktop* d = Desktop::Current();
    if (!d) return nullptr;
    if (auto* part = static_cast<FormsObservers*>(d->Part(&kPartKey))) return part;
    if (!Make) return nullptr;
    return static_cast<FormsObservers*>(&d->AddPart(&kPartKey, std::make_unique<FormsObservers>()));
}

// Tells each observer; one removed by an earlier one's call is skipped.
template <class F>
void Tell(F Call) {
    FormsObservers* o = Observers(false);
    if (!o || o->list.empty()) return;
    // Goes through a copy, because a call may add or remove observers and so invalidate iterators
    // into the list. An observer added during the round is not in the copy and first hears of the
    // next change.
    const std::vector<TFormsObserver*> now = o->list;
    for (TFormsObserver* observer : now)
        if (std::find(o->list.begin(), o->list.end(), observer) != o->list.end()) Call(*observer);
}

} // namespace

void AddFormsObserver(TFormsObserver* Observer) {
    FormsObservers* o = Observers(true);
    if (!o || !Observer) return;
    if (std::find(o->list.begin(), o->list.end(), Observer) == o->list.end()) o->list.push_back(Observer);
}

void RemoveFormsObserver(TFormsObserver* Observer) {
    // An unknown observer removes nothing, and neither does null, which AddFormsObserver keeps out
    // of the list.
    if (FormsObservers* o = Observers(false)) std::erase(o->list, Observer);
}

void NotifyFormStateChanged(TForm* Form) {
    Tell([&](TFormsObserver& O) { O.FormStateChanged(Form); });
}

void NotifyFocusChanged(TWinControl* Control, bool Focused) {
    Tell([&](TFormsObserver& O) { O.FocusChanged(Control, Focused); });
}

void NotifyControlChanged(TControl* Control) {
    Tell([&](TFormsObserver& O) { O.ControlChanged(Control); });
}

void NotifyControlInserted(TWinControl* Parent, TControl* Control) {
    Tell([&](TFormsObserver& O) { O.ControlInserted(Parent, Control); });
}

void NotifyControlRemoved(TWinControl* Parent, TControl* Control, bool Freed) {
    Tell([&](TFormsObserver& O) { O.ControlRemoved(Parent, Control, Freed); });
}

} // namespace vb
