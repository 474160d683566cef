/*
 * Reads a form from text and hands it to the caller as an owned object, with handlers that the
 * events in the text can name. Read registers the classes before it parses, because the text gives
 * the form and its methods only by name. The draw-bar handlers share one counter, so a test can
 * see that an event arrived but not which handler took it.
 */
#pragma once
// A form class for the components' tests, with the published methods that stored events name.
#include "components/Velbrant.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/Properties.h"

#include <memory>
#include <string>

namespace vb::test {

// A form with the published methods that the stored events name.
class TBarTestForm : public TComponent {
    VB_CLASS(TBarTestForm, TComponent)
public:
    using TComponent::TComponent;
    void BeforeDrawBar(TObject*, TCanvas*, TRect, bool& DefaultDraw) {
        ++Calls;
        DefaultDraw = false;
    }
    void AdvancedBeforeDrawBar(TObject*, TCanvas*, TRect, TBarParts& DrawParts) {
        ++Calls;
        DrawParts.Exclude(bpCaption);
    }
    void AfterDrawBar(TObject*, TCanvas*, TRect) { ++Calls; }
    void CustomDraw(TObject*, TCanvas*, TRect, TOwnerDrawState) {}
    void CustomMeasure(TObject*, TCanvas*, int&, int&) {}
    void PlainDraw(TObject*, TCanvas*, TRect, bool) {}
    int Calls = 0;
};

inline void RegisterTestForm() {
    RegisterVelbrantClasses();
    // The static's initialiser runs once per process, so repeated calls to Read register the class
    // only once.
    static const bool registered = [] {
        RegisterClass<TBarTestForm, TComponent>()
            .Method<&TBarTestForm::BeforeDrawBar>("BeforeDrawBar")
            .Method<&TBarTestForm::AdvancedBeforeDrawBar>("AdvancedBeforeDrawBar")
            .Method<&TBarTestForm::AfterDrawBar>("AfterDrawBar")
            .Method<&TBarTestForm::CustomDraw>("CustomDraw")
            .Method<&TBarTestForm::CustomMeasure>("CustomMeasure")
            .Method<&TBarTestForm::PlainDraw>("PlainDraw");
        return true;
    }();
    (void)registered;
}

inline std::unique_ptr<TBarTestForm> Read(const std::string& text) {
    RegisterTestForm();
    TComponent* root = ReadComponentFromText(text, "test.vfm", nullptr);
    auto* form = As<TBarTestForm>(root);
    // A root of another class is deleted here, and the caller gets an empty pointer.
    if (!form) delete root;
    return std::unique_ptr<TBarTestForm>(form);
}

} // namespace vb::test
