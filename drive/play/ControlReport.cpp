/*
 * Turns the live forms, controls and pictures of an application into JSON for a report. FormsOf
 * walks the tree of owned components and is the base of the rest: ShownForms filters its list,
 * DescribeControls starts from the shown forms and DescribeImages from all of them. Controls are
 * then followed through their parents' child lists, which is another tree than the ownership one.
 * Nothing is kept between calls, so each report reads the state afresh.
 */
#include "drive/play/ControlReport.h"

#include "drive/report/WindowReport.h"

#include "platform/forms/Control.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Properties.h"
#include "platform/forms/StdCtrls.h"
#include "platform/windows/Windows.h"

#include <set>

namespace vb::play {
namespace {

using json = nlohmann::ordered_json;

// Adds the forms below Owner in pre-order: a form comes before the forms its own components own.
void collectForms(TComponent* Owner, std::vector<TForm*>& Forms, std::set<const TComponent*>& Seen, int Depth) {
    // Owners at depths 0 to 64 are searched; anything deeper is left out without an error.
    if (Depth > 64) return;
    for (int i = 0; i < Owner->ComponentCount(); ++i) {
        TComponent* c = Owner->Components(i);
        // A component met before is skipped with its whole subtree, which prevents double entries
        // and endless recursion.
        if (!Seen.insert(c).second) continue;
        if (auto* form = As<TForm>(c)) Forms.push_back(form);
        collectForms(c, Forms, Seen, Depth + 1);
    }
}

// The order matters: Handle() is asked only of a form that already has a window.
bool formShown(TForm* Form) { return Form->HandleAllocated() && IsWindowVisible(Form->Handle()); }

TRect screenRect(TControl* Control) {
    const TPoint origin = Control->ClientToScreen(TPoint{0, 0});
    // Bounds takes a size, not a second corner: origin 100,50 with 75 by 25 gives the rectangle
    // 100,50 to 175,75.
    return Bounds(origin.X, origin.Y, Control->Width(), Control->Height());
}

// The published Checked property of the control's class, or null when it has none.
json checkedOf(TControl* Control) {
    const TClassInfo* info = FindClassInfo(Control->ClassName());
    const TPropInfo* prop = info ? info->FindProperty("Checked") : nullptr;
    // A Checked that is not Boolean or has no getter also reports null, which a reader can tell
    // from false.
    if (!prop || prop->Kind != pkBoolean || !prop->GetOrdinal) return nullptr;
    return prop->GetOrdinal(Control) != 0;
}

// Form is passed down unchanged, so nested controls carry the form's name and not their direct
// parent's. The form itself gets no entry, while hidden controls are listed with visible false.
void describeControls(TForm* Form, TWinControl* Parent, HWND Focus, json& Out, int Depth) {
    if (Depth > 64) return;
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        TControl* control = Parent->Controls(i);
        auto* windowed = As<TWinControl>(control);
        // Without a focus window no control counts as focused; a control that is not a TWinControl
        // never does.
        const bool focused = windowed && windowed->HandleAllocated() && Focus && windowed->Handle() == Focus;
        Out.push_back({{"name", control->Name()},
                       {"class", control->ClassName()},
                       {"form", Form->Name()},
                       {"rect", report::RectToJson(screenRect(control))},
                       {"caption", control->Caption()},
                       {"enabled", control->Enabled()},
                       {"visible", control->Visible()},
                       {"checked", checkedOf(control)},
                       {"focused", focused}});
        // A list box also tells which line is chosen.
        if (auto* list = As<TListBox>(control)) {
            // An index outside the list, such as -1, is still reported, but with a null item, so
            // Lines is not read out of range.
            const int index = list->ItemIndex();
            Out.back()["item_index"] = index;
            Out.back()["item"] = index >= 0 && index < list->Count() ? json(list->Lines()[static_cast<std::size_t>(index)])
                                                                    : json(nullptr);
        }
        // Comes after the last use of Out.back(), since the recursion appends entries of its own.
        if (windowed) describeControls(Form, windowed, Focus, Out, Depth + 1);
    }
}

json pictureToJson(TImage* Image) {
    TPicture* picture = Image->Picture();
    return {{"empty", picture->Empty()},
            {"width", picture->Width()},
            {"height", picture->Height()},
            {"control_width", Image->Width()},
            {"control_height", Image->Height()}};
}

} // namespace

std::vector<TForm*> FormsOf(TApplication& App) {
    std::vector<TForm*> forms;
    std::set<const TComponent*> seen;
    // The main form may belong to someone else (a tool that read it from a file).
    if (TForm* main = App.MainForm(); main && main->Owner() != &App) {
        // A main form not owned by the application would be missed by the walk below. Marking it
        // as seen first keeps it from being listed twice if that walk reaches it after all.
        seen.insert(main);
        forms.push_back(main);
        collectForms(main, forms, seen, 1);
    }
    collectForms(&App, forms, seen, 0);
    return forms;
}

std::vector<TForm*> ShownForms(TApplication& App) {
    std::vector<TForm*> shown;
    for (TForm* form : FormsOf(App))
        if (formShown(form)) shown.push_back(form);
    return shown;
}

json DescribeControls(TApplication& App) {
    json controls = json::array();
    // Read once, so all entries are compared with the same focus window.
    const HWND focus = GetFocus();
    for (TForm* form : ShownForms(App)) describeControls(form, form, focus, controls, 0);
    return controls;
}

json DescribeImages(TApplication& App) {
    json images = json::object();
    for (TForm* form : FormsOf(App)) {
        // Looks at the form's direct components only; forms nested deeper have their own turn in
        // FormsOf's list.
        for (int i = 0; i < form->ComponentCount(); ++i) {
            auto* image = As<TImage>(form->Components(i));
            if (!image || images.contains(image->Name())) continue;
            images[image->Name()] = pictureToJson(image);
        }
    }
    return images;
}

} // namespace vb::play
