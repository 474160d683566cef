#pragma once
// TFormsObserver: told of what changes on the desktop's forms as someone reading them follows it
// (an accessibility bridge, a recorder): forms shown, hidden, activated; the keyboard focus; a
// control's caption, text, check state, enabled state, visibility or selection; controls that
// join a parent or leave one (made, moved or freed at run time).
//
// The observers are kept per desktop (made on first use, freed with it); the controls call the
// Notify functions without knowing who listens, and they cost one look-up while nobody does.
// Observers are told after the change, while the control is whole, and must not change the forms
// from the call (they note what changed and act later, from the pump). Without a desktop
// nothing is kept and nobody is told.
namespace vb {

class TControl;
class TForm;
class TWinControl;

class TFormsObserver {
public:
    // Form was shown, hidden, activated or deactivated.
    virtual void FormStateChanged(TForm* Form) = 0;
    // The keyboard focus came to Control, or left it (Focused false).
    virtual void FocusChanged(TWinControl* Control, bool Focused) = 0;
    // A property of Control that is read aloud changed.
    virtual void ControlChanged(TControl* Control) = 0;
    // Control joined Parent: put there after it was made, or moved from another parent.
    virtual void ControlInserted(TWinControl* Parent, TControl* Control) = 0;
    // Control leaves Parent (null when it has none) for another or for good. Freed: it is being
    // destroyed, and nothing but its address may be used.
    virtual void ControlRemoved(TWinControl* Parent, TControl* Control, bool Freed) = 0;

protected:
    ~TFormsObserver() = default;
};

// The current desktop's observers; adding one twice keeps one.
void AddFormsObserver(TFormsObserver* Observer);
void RemoveFormsObserver(TFormsObserver* Observer);

void NotifyFormStateChanged(TForm* Form);
void NotifyFocusChanged(TWinControl* Control, bool Focused);
void NotifyControlChanged(TControl* Control);
void NotifyControlInserted(TWinControl* Parent, TControl* Control);
void NotifyControlRemoved(TWinControl* Parent, TControl* Control, bool Freed);

} // namespace vb
