#pragma once
// TPanel and TImage.
//
// A panel is a windowed container in its Color with a raised outer bevel (BevelOuter,
// BevelInner, BevelWidth) and its caption drawn along the middle row (Alignment, taCenter by
// default). A right click opens its PopupMenu through the automatic popup.
//
// An image shows its Picture: at the top-left corner, centred (Center) or scaled to the control
// (Stretch, with Proportional keeping the aspect). Transparent leaves out the bitmap's
// transparent colour (its lower-left pixel). Canvas draws on the picture's bitmap; an empty
// image gets a bitmap of the image's own size on first use. Clearing the picture
// (Picture()->SetGraphic(nullptr)) empties the image.
#include "platform/forms/Control.h"
#include "platform/forms/Picture.h"
#include "platform/forms/StdCtrls.h"

#include <memory>

namespace vb {

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
using enum TBevelCut;

class TPanel : public TCustomControl {
    VB_CLASS(TPanel, TCustomControl)
public:
    explicit TPanel(TComponent* AOwner);
    ~TPanel() override;

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut Value);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut Value);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int Value);
    // Space between the outer and the inner bevel.
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int Value);
    // Inside the bevels and the border, less the padding.
    TRect AlignRect() const override;

protected:
    void Paint() override;

private:
    TAlignment alignment_ = taCenter;
    TBevelCut bevelOuter_ = bvRaised;
    TBevelCut bevelInner_ = bvNone;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
};

class TImage : public TGraphicControl {
    VB_CLASS(TImage, TGraphicControl)
public:
    explicit TImage(TComponent* AOwner);
    ~TImage() override;

    TPicture* Picture() { return picture_.get(); }
    void SetPicture(TPicture* Value) { picture_->Assign(Value); }
    // The canvas of the picture's bitmap (made at the image's size when the picture is empty).
    TCanvas* Canvas();
    bool Stretch() const { return stretch_; }
    void SetStretch(bool Value);
    bool Proportional() const { return proportional_; }
    void SetProportional(bool Value);
    bool Center() const { return center_; }
    void SetCenter(bool Value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool Value);
    // Fits the image to its picture whenever the picture changes.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool Value);

    // Where the picture is drawn, client coordinates (empty without a picture).
    TRect DestRect() const;

protected:
    void Paint() override;

private:
    void pictureChanged(TObject*);

    std::unique_ptr<TPicture> picture_;
    bool stretch_ = false;
    bool proportional_ = false;
    bool center_ = false;
    bool transparent_ = false;
    bool autoSize_ = false;
};

} // namespace vb
