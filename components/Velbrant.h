#pragma once
// The unit Velbrant: owner-drawn menu components with a side bar.
//
// TKvBarPopupMenu and TKvBarMainMenu paint every item themselves. Along one edge of a popup's first
// level, and of the first visible drop-down of a main menu, they paint a vertical side bar from an
// off-screen buffer: a gradient, pictures and a rotated caption. Their settings live in small
// persistent objects (TKvBar, TKvSeparators and the picture and caption objects), which are stored
// with the form under dotted keys (Bar.BarCaption.OffsetY). The painting code reaches a component
// only through IVelbrantIntf, whichever of the two classes it is.
//
//   auto* menu = new TKvBarPopupMenu(form);
//   menu->Bar()->BarCaption()->SetCaption("Velbrant");
//   menu->Items()->Add(item);
//   menu->Popup(100, 100);
//
// Programs that read these components from form files call RegisterVelbrantClasses() once first.
//
// Errors: the unit raises exceptions, as the layers below it do: ERequireOwner for a settings
// object made without an owner, EInvalidPropertyIndex for an index that names no property, and
// whatever the menus and forms below raise (EInvalidOperation for a component used without what
// it needs, such as painting an item of no menu). Nothing fails silently; a handler's exception
// passes through unchanged.
#include "platform/core/Closure.h"
#include "platform/core/Object.h"
#include "platform/gdi/Handles.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/forms/StdCtrls.h"
#include "platform/menus/Menus.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

namespace vb {

class TBitmap;
class TCanvas;
class TFont;

class TKvBar;
class TKvBarProtected;
class TKvSeparators;

// ---- Small sets -----------------------------------------------------------------------------

// A set of up to eight enumeration values held in one byte; value n is bit 1 << n.
template <class E>
class TByteSet {
public:
    constexpr TByteSet() = default;
    constexpr TByteSet(std::initializer_list<E> Values) {
        for (E v : Values) Include(v);
    }
    static constexpr TByteSet FromBits(std::uint8_t Bits) {
        TByteSet s;
        s.bits_ = Bits;
        return s;
    }
    constexpr bool Contains(E V) const { return (bits_ & bit(V)) != 0; }
    constexpr TByteSet& Include(E V) {
        bits_ = static_cast<std::uint8_t>(bits_ | bit(V));
        return *this;
    }
    constexpr TByteSet& Exclude(E V) {
        bits_ = static_cast<std::uint8_t>(bits_ & ~bit(V));
        return *this;
    }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr std::uint8_t Bits() const { return bits_; }
    friend constexpr bool operator==(TByteSet, TByteSet) = default;

private:
    static constexpr std::uint8_t bit(E V) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(V)); }
    std::uint8_t bits_ = 0;
};

// ---- Enumerations (the ordinals are fixed: the painting code compares them) -------------------

enum TVertAlignment : std::uint8_t { vaTop, vaBottom, vaMiddle };
enum THorzAlignment : std::uint8_t { haLeft, haRight, haCenter };
enum TDrawStyle : std::uint8_t { dsNormal, dsTile, dsStretch };
enum TSide : std::uint8_t { sLeft, sRight };
enum TDirection : std::uint8_t { dDownToUp, dUpToDown };
enum TSeparatorStyle : std::uint8_t { ssNormal, ssShortLine, ssCaption };
// Horizontal text alignment is the framework's TAlignment (platform/forms/StdCtrls.h), which the
// controls share.

// The parts of the bar that the default drawing paints, in one byte: bpGradient 1, bpPicture 2,
// bpBackPicture 4, bpCaption 8.
enum TBarPart : std::uint8_t { bpGradient, bpPicture, bpBackPicture, bpCaption };
using TBarParts = TByteSet<TBarPart>;
inline constexpr TBarParts AllBarParts{bpGradient, bpPicture, bpBackPicture, bpCaption};

// Optional effects of flat menu windows, for the whole unit: meDropShadow 1, meCutCorners 2.
enum TMenuEffect : std::uint8_t { meDropShadow, meCutCorners };
using TMenuEffects = TByteSet<TMenuEffect>;

// ---- Bar events -----------------------------------------------------------------------------

// Sender is the component, ACanvas the bar buffer's canvas, ARect the whole buffer rectangle.
using TOnBeforeDrawBarEvent = TMethod<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, bool& DefaultDraw)>;
using TOnAdvancedBeforeDrawBarEvent =
    TMethod<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, TBarParts& DrawParts)>;
using TOnAfterDrawBarEvent = TMethod<void(TObject* Sender, TCanvas* ACanvas, TRect ARect)>;

// ---- Settings objects -----------------------------------------------------------------------

// Run-time state of a component's bar buffer. Not published.
class TKvBarProtected : public TObject {
    VB_CLASS(TKvBarProtected, TObject)
public:
    // Raises ERequireOwner without an owner.
    explicit TKvBarProtected(TMenu* AOwner);
    ~TKvBarProtected() override;

    TMenu* Owner() const { return FOwner; }
    // Height of the bar for the menu window being shown.
    std::int32_t BarHeight() const { return FBarHeight; }
    void SetBarHeight(std::int32_t Value) { FBarHeight = Value; }
    // The buffer holds the bar as painted for its current size.
    bool BufferValid() const { return FBufferValid; }
    void SetBufferValid(bool Value) { FBufferValid = Value; }
    // Item heights are being added up into BarHeight. Setting it resets BarHeight to 0.
    bool Measuring() const { return FMeasuring; }
    void SetMeasuring(bool Value);

    // The buffer, created empty on first use; never null.
    TBitmap* GetBuffer();
    // The buffer if one exists, else null (creates nothing).
    TBitmap* Buffer() const { return FBuffer.get(); }
    // Drops the buffer and starts measuring again. BufferValid keeps its value.
    void FreeBuffer();

private:
    TMenu* FOwner;
    std::int32_t FBarHeight = 0;
    std::unique_ptr<TBitmap> FBuffer;
    bool FBufferValid = false;
    bool FMeasuring = true;
};

// The common base of TKvBar and TKvSeparators: two colours and a border. Publishes nothing.
class TKvGradientBar : public TPersistent {
    VB_CLASS(TKvGradientBar, TPersistent)
public:
    // Raises ERequireOwner without an owner.
    explicit TKvGradientBar(TMenu* AOwner);
    ~TKvGradientBar() override;

    TMenu* Owner() const { return FOwner; }
    TColor Border() const { return FBorder; }
    void SetBorder(TColor Value) { FBorder = Value; }
    // Index 0 is GradientStart, 1 GradientEnd; any other index raises EInvalidPropertyIndex.
    TColor GetGradientColor(std::int32_t Index) const;
    void SetGradientColor(std::int32_t Index, TColor Value);
    TColor GradientStart() const { return GetGradientColor(0); }
    void SetGradientStart(TColor Value) { SetGradientColor(0, Value); }
    TColor GradientEnd() const { return GetGradientColor(1); }
    void SetGradientEnd(TColor Value) { SetGradientColor(1, Value); }

    // From any TKvGradientBar: both colours, then the border.
    void Assign(TPersistent* Source) override;

protected:
    // The owner check of a derived class, made before anything is created; names ClassName.
    TKvGradientBar(TMenu* AOwner, const char* ClassName);

    TColor FGradientStart;
    TColor FGradientEnd;

private:
    TMenu* FOwner;
    TColor FBorder;
};

// Separator settings. CaptionColor is another name for the inherited GradientStart.
class TKvSeparators : public TKvGradientBar {
    VB_CLASS(TKvSeparators, TKvGradientBar)
public:
    explicit TKvSeparators(TMenu* AOwner);
    ~TKvSeparators() override;

    TColor CaptionColor() const { return FGradientStart; }
    void SetCaptionColor(TColor Value) { FGradientStart = Value; }
    TFont* Font() const { return FFont.get(); }
    // Copies the font's settings; the owned font is never replaced.
    void SetFont(TFont* Value);
    bool UseSystemFont() const { return FUseSystemFont; }
    void SetUseSystemFont(bool Value) { FUseSystemFont = Value; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value) { FAlignment = Value; }
    TSeparatorStyle SeparatorStyle() const { return FSeparatorStyle; }
    void SetSeparatorStyle(TSeparatorStyle Value) { FSeparatorStyle = Value; }

    // From a TKvSeparators: font, alignment, style, UseSystemFont; then, from any source, the
    // gradient part.
    void Assign(TPersistent* Source) override;

private:
    std::unique_ptr<TFont> FFont;
    bool FUseSystemFont = true;
    TAlignment FAlignment = taLeftJustify;
    TSeparatorStyle FSeparatorStyle = ssNormal;
};

// A picture placed in the bar. The bitmap is created on first read of Picture.
class TKvBarPicture : public TPersistent {
    VB_CLASS(TKvBarPicture, TPersistent)
public:
    // Raises ERequireOwner without an owner.
    explicit TKvBarPicture(TMenu* AOwner);
    ~TKvBarPicture() override;

    TMenu* Owner() const { return FOwner; }
    bool Transparent() const { return FTransparent; }
    // Also sets an existing bitmap's transparency (automatic transparent colour).
    void SetTransparent(bool Value);
    // The bitmap, created empty on first read with the current Transparent; never null.
    TBitmap* Picture();
    // Null frees the bitmap; anything else is copied into it.
    void SetPicture(TBitmap* Value);
    // Whether the bitmap exists (creates nothing).
    bool PictureAllocated() const { return FPicture != nullptr; }
    std::int32_t OffsetX() const { return FOffsetX; }
    void SetOffsetX(std::int32_t Value) { FOffsetX = Value; }
    std::int32_t OffsetY() const { return FOffsetY; }
    void SetOffsetY(std::int32_t Value) { FOffsetY = Value; }
    TVertAlignment VertAlignment() const { return FVertAlignment; }
    void SetVertAlignment(TVertAlignment Value) { FVertAlignment = Value; }
    THorzAlignment HorzAlignment() const { return FHorzAlignment; }
    void SetHorzAlignment(THorzAlignment Value) { FHorzAlignment = Value; }

    // The top-left corner of the picture in the bar buffer, from the alignments, the offsets,
    // the component's BarHeight and Bar.Width. Creates the bitmap when there is none.
    void CalcPosition(std::int32_t& X, std::int32_t& Y);

    // From a TKvBarPicture: picture, Transparent, offsets and alignments (never DrawStyle).
    void Assign(TPersistent* Source) override;

protected:
    TKvBarPicture(TMenu* AOwner, const char* ClassName);

private:
    TMenu* FOwner;
    bool FTransparent = true;
    std::unique_ptr<TBitmap> FPicture;
    std::int32_t FOffsetX = 0;
    std::int32_t FOffsetY = 0;
    TVertAlignment FVertAlignment = vaBottom;
    THorzAlignment FHorzAlignment = haCenter;
};

// The background picture: top-left aligned by default, drawn once, tiled or stretched.
class TKvBarBackPicture : public TKvBarPicture {
    VB_CLASS(TKvBarBackPicture, TKvBarPicture)
public:
    explicit TKvBarBackPicture(TMenu* AOwner);
    ~TKvBarBackPicture() override;

    TDrawStyle DrawStyle() const { return FDrawStyle; }
    void SetDrawStyle(TDrawStyle Value) { FDrawStyle = Value; }

private:
    TDrawStyle FDrawStyle = dsNormal;
};

// The caption written along the bar. Accepts a null owner.
class TKvBarCaption : public TPersistent {
    VB_CLASS(TKvBarCaption, TPersistent)
public:
    explicit TKvBarCaption(TMenu* AOwner);
    ~TKvBarCaption() override;

    TMenu* Owner() const { return FOwner; }
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value) { FCaption = Value; }
    TFont* Font() const { return FFont.get(); }
    // Copies the font's settings; the owned font is never replaced.
    void SetFont(TFont* Value);
    std::int32_t OffsetY() const { return FOffsetY; }
    void SetOffsetY(std::int32_t Value) { FOffsetY = Value; }
    TVertAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TVertAlignment Value) { FAlignment = Value; }
    TDirection Direction() const { return FDirection; }
    void SetDirection(TDirection Value) { FDirection = Value; }
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor Value) { FShadowColor = Value; }
    TColor HighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(TColor Value) { FHighlightColor = Value; }
    std::int32_t Depth() const { return FDepth; }
    void SetDepth(std::int32_t Value) { FDepth = Value; }

    void Assign(TPersistent* Source) override;

private:
    TMenu* FOwner;
    std::string FCaption;
    std::unique_ptr<TFont> FFont;
    std::int32_t FOffsetY = 6;
    TVertAlignment FAlignment = vaBottom;
    TDirection FDirection = dDownToUp;
    TColor FShadowColor = clNone;
    TColor FHighlightColor = clNone;
    std::int32_t FDepth = 1;
};

// The bar settings: width, space, side, visibility, colours and the three sub-objects.
class TKvBar : public TKvGradientBar {
    VB_CLASS(TKvBar, TKvGradientBar)
public:
    explicit TKvBar(TMenu* AOwner);
    ~TKvBar() override;

    std::int32_t Width() const { return FWidth; }
    void SetWidth(std::int32_t Value) { FWidth = Value; }
    std::int32_t Space() const { return FSpace; }
    void SetSpace(std::int32_t Value) { FSpace = Value; }
    TSide Side() const { return FSide; }
    void SetSide(TSide Value) { FSide = Value; }
    bool Visible() const { return FVisible; }
    // False drops the component's bar buffer and restarts measuring (every time); a main menu
    // shown in a window then rebuilds its items.
    void SetVisible(bool Value);

    TKvBarPicture* BarPicture() const { return FBarPicture.get(); }
    void SetBarPicture(TKvBarPicture* Value);
    TKvBarBackPicture* BarBackPicture() const { return FBarBackPicture.get(); }
    void SetBarBackPicture(TKvBarBackPicture* Value);
    TKvBarCaption* BarCaption() const { return FBarCaption.get(); }
    void SetBarCaption(TKvBarCaption* Value);

    // From a TKvBar: Width, Visible (through its setter), Side, Space and the three sub-objects;
    // then, from any source, the gradient part.
    void Assign(TPersistent* Source) override;

private:
    std::int32_t FWidth = 32;
    bool FVisible = true;
    std::unique_ptr<TKvBarBackPicture> FBarBackPicture;
    std::unique_ptr<TKvBarPicture> FBarPicture;
    std::unique_ptr<TKvBarCaption> FBarCaption;
    std::int32_t FSpace = 1;
    TSide FSide = sLeft;
};

// ---- The components' interface ----------------------------------------------------------------

// Interface identifiers, as the component model of the original platform names interfaces.
struct TGUID {
    std::uint32_t D1 = 0;
    std::uint16_t D2 = 0;
    std::uint16_t D3 = 0;
    std::uint8_t D4[8] = {};
    friend constexpr bool operator==(const TGUID&, const TGUID&) = default;
};
using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr TGUID GUID_NULL{};
inline constexpr TGUID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// The base of every interface. Objects that implement it here count no references.
class IUnknown {
public:
    virtual HRESULT QueryInterface(const TGUID& IID, void** Obj) = 0;
    virtual std::int32_t AddRef() = 0;
    virtual std::int32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

// What the painting code needs of a bar menu component. The slot order is fixed. The interface
// has the all-zero identifier; code gets it with GetMenuIntf, never by a query. An "empty"
// interface is a null pointer.
class IVelbrantIntf : public IUnknown {
public:
    static constexpr TGUID IID = GUID_NULL;

    virtual void UpdateItems() = 0;                                                   // 3
    virtual void FreeDoubleBuffer() = 0;                                              // 4
    virtual TMenu* GetMenu() = 0;                                                     // 5
    virtual TKvBar* GetBar() = 0;                                                     // 6
    virtual TKvSeparators* GetSeparators() = 0;                                       // 7
    virtual TKvBarProtected* GetBarProtected() = 0;                                   // 8
    virtual void SetMenuWindow(HWND Value) = 0;                                       // 9
    virtual std::uint8_t GetMenuAlpha() = 0;                                          // 10
    virtual void SetMenuAlpha(std::uint8_t Value) = 0;                                // 11
    virtual bool GetFlatMenu() = 0;                                                   // 12
    virtual void SetFlatMenu(bool Value) = 0;                                         // 13
    virtual TFont* GetMenuFont() = 0;                                                 // 14
    virtual void SetMenuFont(TFont* Value) = 0;                                       // 15
    virtual bool GetUseSystemFont() = 0;                                              // 16
    virtual void SetUseSystemFont(bool Value) = 0;                                    // 17
    virtual TOnBeforeDrawBarEvent GetOnBeforeDrawBar() = 0;                           // 18
    virtual void SetOnBeforeDrawBar(TOnBeforeDrawBarEvent Value) = 0;                 // 19
    virtual TOnAdvancedBeforeDrawBarEvent GetOnAdvancedBeforeDrawBar() = 0;           // 20
    virtual void SetOnAdvancedBeforeDrawBar(TOnAdvancedBeforeDrawBarEvent Value) = 0; // 21
    virtual TOnAfterDrawBarEvent GetOnAfterDrawBar() = 0;                             // 22
    virtual void SetOnAfterDrawBar(TOnAfterDrawBarEvent Value) = 0;                   // 23

protected:
    ~IVelbrantIntf() = default;
};

// ---- The components -------------------------------------------------------------------------

// What both components share: the owned settings, the font, the events and most of the
// interface. Menu is TPopupMenu or TMainMenu.
template <class Menu>
class TKvBarMenuBase : public Menu, public IVelbrantIntf {
public:
    explicit TKvBarMenuBase(TComponent* AOwner);
    ~TKvBarMenuBase() override;

    TKvBar* Bar() const { return FBar.get(); }
    void SetBar(TKvBar* Value);
    TKvSeparators* Separators() const { return FSeparators.get(); }
    void SetSeparators(TKvSeparators* Value);
    TFont* MenuFont() const { return FMenuFont.get(); }
    void SetMenuFont(TFont* Value) override;
    bool UseSystemFont() const { return FUseSystemFont; }
    TKvBarProtected* BarProtected() const { return FBarProtected.get(); }
    std::uint8_t MenuAlpha() const { return FMenuAlpha; }
    bool FlatMenu() const { return FFlatMenu; }

    const TOnBeforeDrawBarEvent& OnBeforeDrawBar() const { return FOnBeforeDrawBar; }
    const TOnAdvancedBeforeDrawBarEvent& OnAdvancedBeforeDrawBar() const { return FOnAdvancedBeforeDrawBar; }
    const TOnAfterDrawBarEvent& OnAfterDrawBar() const { return FOnAfterDrawBar; }

    // Restarts the bar: ResetBuffer starts measuring and invalidates the buffer; ResetBuffer or
    // Rebuild has every item measured and drawn again; otherwise a main menu shown in a window
    // redraws its menu bar.
    void BarChanged(bool ResetBuffer, bool Rebuild);

    // Readies the first showing: the items as the component paints them (in the menu font,
    // separator captions in the separators' font) and the bar caption in its turned font, on a
    // scratch bitmap. The bar buffer, the measuring and the items' handlers stay as they are.
    void PrepareForShowing() override;
    // The desktop's look changed: the bar buffer is freed, so that a bar built from system
    // colours is painted anew (an open menu repaints it at once). Items and settings stay.
    void SystemLookChanged() override;
    // The bar's Width and Space scale with the form (a Scaled form on a screen of another
    // density); its pictures keep their pixels and are placed in the scaled bar.
    void ChangeScale(int M, int D) override;

    // IVelbrantIntf.
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    void UpdateItems() override { Menu::UpdateItems(); }
    TMenu* GetMenu() override { return this; }
    TKvBar* GetBar() override { return FBar.get(); }
    TKvSeparators* GetSeparators() override { return FSeparators.get(); }
    TKvBarProtected* GetBarProtected() override { return FBarProtected.get(); }
    std::uint8_t GetMenuAlpha() override { return FMenuAlpha; }
    void SetMenuAlpha(std::uint8_t Value) override { FMenuAlpha = Value; }
    bool GetFlatMenu() override { return FFlatMenu; }
    void SetFlatMenu(bool Value) override { FFlatMenu = Value; }
    TFont* GetMenuFont() override { return FMenuFont.get(); }
    bool GetUseSystemFont() override { return FUseSystemFont; }
    TOnBeforeDrawBarEvent GetOnBeforeDrawBar() override { return FOnBeforeDrawBar; }
    void SetOnBeforeDrawBar(TOnBeforeDrawBarEvent Value) override { FOnBeforeDrawBar = std::move(Value); }
    TOnAdvancedBeforeDrawBarEvent GetOnAdvancedBeforeDrawBar() override { return FOnAdvancedBeforeDrawBar; }
    void SetOnAdvancedBeforeDrawBar(TOnAdvancedBeforeDrawBarEvent Value) override {
        FOnAdvancedBeforeDrawBar = std::move(Value);
    }
    TOnAfterDrawBarEvent GetOnAfterDrawBar() override { return FOnAfterDrawBar; }
    void SetOnAfterDrawBar(TOnAfterDrawBarEvent Value) override { FOnAfterDrawBar = std::move(Value); }

protected:
    std::unique_ptr<TKvBarProtected> FBarProtected;
    std::unique_ptr<TKvBar> FBar;
    std::unique_ptr<TKvSeparators> FSeparators;
    TOnBeforeDrawBarEvent FOnBeforeDrawBar;
    TOnAdvancedBeforeDrawBarEvent FOnAdvancedBeforeDrawBar;
    TOnAfterDrawBarEvent FOnAfterDrawBar;
    std::unique_ptr<TFont> FMenuFont;
    bool FUseSystemFont = true;
    bool FFlatMenu = false;
    std::uint8_t FMenuAlpha = 255;
};

extern template class TKvBarMenuBase<TPopupMenu>;
extern template class TKvBarMenuBase<TMainMenu>;

// A popup menu with a side bar along its first level.
class TKvCustomBarPopupMenu : public TKvBarMenuBase<TPopupMenu> {
    VB_CLASS(TKvCustomBarPopupMenu, TPopupMenu)
public:
    explicit TKvCustomBarPopupMenu(TComponent* AOwner);
    ~TKvCustomBarPopupMenu() override;

    // Starts measuring the bar, then opens the menu (which installs the item handlers).
    void Popup(int X, int Y) override;
    void PopupAt(TPoint P) { Popup(P.X, P.Y); }
    // Starts measuring the bar, as an opening does, before the first level is painted ahead.
    void PaintAhead() override;
    // The first level's items run only this component's own handlers, and no bar event is set.
    bool PaintsItemsItself() const override;
    // Installs the item handlers into Source, or, when Source is nil, into what the change
    // brought in: an item added to the first level gets them with its sub-items, and the rebuild
    // before an opening (and any change the popup cannot follow) walks the whole tree. A change
    // of a first-level item restarts the bar.
    void MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) override;

    // Frees the bar buffer and restarts measuring; the items are measured at the next opening.
    void FreeDoubleBuffer() override;
    // Stores the value; nothing is redrawn.
    void SetUseSystemFont(bool Value) override { FUseSystemFont = Value; }
    void SetMenuWindow(HWND Value) override { FMenuWindow = Value; }
    HWND MenuWindow() const { return FMenuWindow; }

    // The item handlers: the bar rule, then the item measuring and painting routines.
    void DoMeasureItem(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height);
    void DoAdvancedDrawItem(TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State);
    // The two handlers bound to this component, as the installation puts them into the items.
    TMenuMeasureItemEvent MeasureItemHandler();
    TAdvancedMenuDrawItemEvent AdvancedDrawItemHandler();
    // The bar rule: the bar is visible and the item lies on the popup's first level.
    bool ItemHasBar(const TMenuItem* Item) const;

private:
    void installFirstLevelChange(TObject* Sender);

    HWND FMenuWindow = 0;
    // The first level as the last change left it, so that an item added in code is found
    // without a walk: its count (-1 when unknown) and the items at both ends.
    int FKnownCount = -1;
    const TMenuItem* FKnownFirst = nullptr;
    const TMenuItem* FKnownLast = nullptr;
};

// A main menu whose first visible drop-down carries the side bar.
class TKvCustomBarMainMenu : public TKvBarMenuBase<TMainMenu> {
    VB_CLASS(TKvCustomBarMainMenu, TMainMenu)
public:
    explicit TKvCustomBarMainMenu(TComponent* AOwner);
    ~TKvCustomBarMainMenu() override;

    // Ends loading, then installs the item handlers over the whole tree.
    void Loaded() override;
    // Installs the item handlers into what the change brought in, as the popup does, so a main
    // menu built in code paints as one read from a form file. Nothing is installed while loading.
    void MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) override;

    // Frees the bar buffer, restarts measuring and has every item measured again.
    void FreeDoubleBuffer() override;
    // Stores the value, then redraws the menu bar.
    void SetUseSystemFont(bool Value) override;
    void SetMenuWindow(HWND) override {}
    // The OnChange of the menu font: redraws the menu bar.
    void MenuFontChanged(TObject* Sender);

    void DoMeasureItem(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height);
    void DoAdvancedDrawItem(TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State);
    TMenuMeasureItemEvent MeasureItemHandler();
    TAdvancedMenuDrawItemEvent AdvancedDrawItemHandler();
    // The bar rule: the bar is visible and the item lies in the first visible top-level item's
    // drop-down.
    bool ItemHasBar(const TMenuItem* Item) const;

private:
    void installChange(TObject* Sender, TMenuItem* Source);
};

// The components as they are put on a form: they publish Bar, Separators, MenuFont,
// UseSystemFont and the three bar events.
class TKvBarPopupMenu : public TKvCustomBarPopupMenu {
    VB_CLASS(TKvBarPopupMenu, TKvCustomBarPopupMenu)
public:
    using TKvCustomBarPopupMenu::TKvCustomBarPopupMenu;
};

class TKvBarMainMenu : public TKvCustomBarMainMenu {
    VB_CLASS(TKvBarMainMenu, TKvCustomBarMainMenu)
public:
    using TKvCustomBarMainMenu::TKvCustomBarMainMenu;
};

// ---- Unit-level routines --------------------------------------------------------------------

// The menu of an item's tree: nil for nil; a parentless item's Owner when that is a menu (a
// menu's root item), else nil; otherwise the menu at the top of the tree.
TMenu* FindItemMenu(const TMenuItem* Item);
// The component's interface if Menu is a bar menu component; null for anything else.
IVelbrantIntf* GetMenuIntf(TMenu* Menu);
IVelbrantIntf* GetItemIntf(const TMenuItem* Item);

// Puts the handlers into Item alone, or, without Item, into the children of Menu's root (and
// their sub-items when Recursive). Nothing while Menu is loading, nothing for an item that
// already has DrawHandler's function, and with KeepUserHandlers the application's own handlers
// stay.
void InstallItemHandlers(TMenu* Menu, TMenuItem* Item, bool Recursive, const TMenuMeasureItemEvent& MeasureHandler,
                         const TAdvancedMenuDrawItemEvent& DrawHandler, bool KeepUserHandlers);
// The same for the sub-items of Parent, all levels down (Parent itself is not touched).
void InstallItemSubtreeHandlers(TMenu* Menu, const TMenuItem* Parent, const TMenuMeasureItemEvent& MeasureHandler,
                                const TAdvancedMenuDrawItemEvent& DrawHandler, bool KeepUserHandlers);
void DoBarChanged(IVelbrantIntf* Intf, bool ResetBuffer, bool Rebuild);

// The first visible item of Menu's first level, or nil.
TMenuItem* GetFirstVisibleItem(const TKvCustomBarMainMenu* Menu);
// Item lies directly in the drop-down of the first visible top-level item.
bool IsInFirstVisibleMenu(const TKvCustomBarMainMenu* Menu, const TMenuItem* Item);
// The item lies directly under a popup menu's Items.
bool IsPopupTopLevelItem(const TMenuItem* Item);
// The item lies directly under a main menu's Items: it is shown on a menu bar.
bool IsMainMenuTopLevelItem(const TMenuItem* Item);
// The item lies in the second or a later column: it or an earlier sibling is visible and breaks.
bool IsAfterColumnBreak(const TMenuItem* Item);

// Registers the components and their settings classes for form files. Safe to call again.
void RegisterVelbrantClasses();

// ---- Item measuring and painting ------------------------------------------------------------

// Adjusts the size the framework measured for an item: separator heights, the short-line and
// image room, the bar width; adds the item's height to BarHeight while measuring.
void MeasureItemWithBar(TMenuItem* Item, TCanvas* ACanvas, int& Width, int& Height, bool HasBar);
// Paints one item: the item in its rectangle less the bar strip, then the bar slice, with the
// window's opacity before and its flat frame after.
void DrawItemWithBar(TMenuItem* Item, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State, bool HasBar);
void PaintMenuItem(TMenuItem* Item, TCanvas* ACanvas, TRect R, TOwnerDrawState State, TKvSeparators* Separators);
// What a bar menu's PrepareForShowing does: the items of every level a first opening shows (a
// popup's first level, a main menu's drop-downs) painted with PaintMenuItem, no item handler
// running, and the bar caption written in its turned font.
void PrepareBarMenuForShowing(IVelbrantIntf* Intf);
// For a separator, its caption (the Hint when enabled, else empty) and True; False otherwise.
bool GetSeparatorCaption(TMenuItem* Item, std::string& Caption);
void PaintSeparator(TMenuItem* Item, const std::string& Caption, TCanvas* ACanvas, TRect R, TOwnerDrawState State,
                    TKvSeparators* Separators);

// ---- The bar pipeline -----------------------------------------------------------------------

// Sizes the buffer, repaints it when it is invalid, and copies the bar (or the item's slice).
void DrawBarSlice(IVelbrantIntf* Intf, TMenuItem* Item, TCanvas* ACanvas, TRect ARect, HWND Window);
void DrawBarGradient(IVelbrantIntf* Intf, TRect R);
void DrawBarBackPicture(IVelbrantIntf* Intf);
void DrawBarPicture(IVelbrantIntf* Intf);
void DrawBarCaption(IVelbrantIntf* Intf, TRect R);
// The first tile position at or below 0: Start lowered by Step while it is above 0.
std::int32_t TileStart(std::int32_t Step, std::int32_t Start);
void CopyFromBuffer(IVelbrantIntf* Intf, TCanvas* ACanvas, TRect Dest, TRect Source);

// ---- Menu window decoration -----------------------------------------------------------------

// The effects of flat menu windows, for the whole unit: MenuEffects reads and sets them as one
// setting. The value belongs to the current desktop: each desktop starts from the default (empty)
// and its value goes with it. Without a desktop it reads empty, and setting it raises
// EInvalidOperation. Tools and tests change it for a while through TMenuEffectsScope.
class TMenuEffectsSetting {
public:
    constexpr TMenuEffectsSetting() = default;
    TMenuEffectsSetting(const TMenuEffectsSetting&) = delete;
    TMenuEffectsSetting& operator=(const TMenuEffectsSetting&) = delete;

    operator TMenuEffects() const { return Get(); }
    TMenuEffectsSetting& operator=(TMenuEffects Value) {
        Set(Value);
        return *this;
    }
    TMenuEffects Get() const;
    void Set(TMenuEffects Value);
    bool Contains(TMenuEffect Effect) const { return Get().Contains(Effect); }
};
extern TMenuEffectsSetting MenuEffects;

// Sets MenuEffects of the current desktop while it lives, and puts back what was there when it
// goes, on every exit (unless that desktop went first, taking its value with it).
class TMenuEffectsScope {
public:
    explicit TMenuEffectsScope(TMenuEffects Value);
    ~TMenuEffectsScope();
    TMenuEffectsScope(const TMenuEffectsScope&) = delete;
    TMenuEffectsScope& operator=(const TMenuEffectsScope&) = delete;

private:
    const void* desktop_;
    TMenuEffects saved_;
};

// For items that the application draws itself: decorate the window behind the item's canvas.
void UpdateMenuWindowAlpha(TMenuItem* Item, TCanvas* ACanvas);
void UpdateMenuWindowFrame(TMenuItem* Item, TCanvas* ACanvas);
void ApplyMenuWindowAlpha(IVelbrantIntf* Intf, HWND Window);
void ApplyMenuWindowFrame(IVelbrantIntf* Intf, HWND Window);

} // namespace vb
