#pragma once
// Internals of the drawing handles: the objects behind the handles and the table that holds them.
//
// The table is the drawing part of a desktop's state: each DrawingState (DrawingState.h) owns
// one, and Table() reaches the current state's. While no state exists Table() is an inert table
// that knows no handle and refuses every new object, so the calls fail as for unknown handles.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SystemLook.h"
#include "platform/graphics/Region.h"
#include "platform/graphics/Surface.h"
#include "platform/text/Font.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vb {
class TBitmap;
}

namespace vb::gdi {

enum class Kind : std::uint8_t { DC = 1, Font = 2, Brush = 3, Pen = 4, Region = 5, Bitmap = 6 };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    bool stock = false;
    // How many DC states (current and saved) refer to this object; it cannot be deleted meanwhile.
    int uses = 0;
};

struct FontObject : Object {
    FontObject() : Object(Kind::Font) {}
    LOGFONTA log{};
    // The matched font, found on first use.
    FontPtr realised;
};

struct BrushObject : Object {
    BrushObject() : Object(Kind::Brush) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    Surface pattern;
};

struct PenObject : Object {
    PenObject() : Object(Kind::Pen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct RegionObject : Object {
    RegionObject() : Object(Kind::Region) {}
    Region region;
};

struct BitmapObject : Object {
    BitmapObject() : Object(Kind::Bitmap) {}
    std::shared_ptr<Surface> surface;
    // The memory DC this bitmap is selected into, or 0.
    HDC selectedInto = 0;
};

// A region that may be absent. (A plain flag and value: g++ misjudges a moved std::optional
// holding a vector as maybe uninitialised.)
class OptionalRegion {
public:
    explicit operator bool() const { return has_; }
    const Region& operator*() const { return region_; }
    const Region* operator->() const { return &region_; }
    OptionalRegion& operator=(Region r) {
        region_ = std::move(r);
        has_ = true;
        return *this;
    }
    void reset() {
        region_ = Region();
        has_ = false;
    }

private:
    bool has_ = false;
    Region region_;
};

// What SaveDC keeps and RestoreDC brings back.
struct DcAttributes {
    HFONT font = 0;
    HBRUSH brush = 0;
    HPEN pen = 0;
    HBITMAP bitmap = 0;
    COLORREF textColor = 0x000000;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    int polyFillMode = ALTERNATE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int rop2 = R2_COPYPEN;
    TPoint windowOrg{};
    TPoint viewportOrg{};
    TPoint brushOrg{};
    TPoint position{};
    // The DC's own clip, in device coordinates; none when absent.
    OptionalRegion clip;
};

struct DcObject : Object {
    DcObject() : Object(Kind::DC) {}
    bool memory = false;
    HWND window = 0;
    // The surface drawn on: the window's backing surface, or the selected bitmap's.
    Surface* target = nullptr;
    // Device (0, 0) in target coordinates.
    TPoint origin{};
    // The clip the window system imposes, in target coordinates; none means the whole target.
    OptionalRegion systemClip;
    DcAttributes attrs;
    std::vector<DcAttributes> saved;

    // The clip in target coordinates: system clip, target bounds and the DC's own clip.
    const Region& EffectiveClip();
    void InvalidateClip() { clipValid_ = false; }

    // Logical to target coordinates, computed wide and clamped to 32 bits.
    TPoint ToTarget(std::int64_t x, std::int64_t y) const;
    TRect ToTarget(const TRect& logical) const;
    // Logical (0, 0) in target coordinates.
    std::int64_t OffsetX() const;
    std::int64_t OffsetY() const;

private:
    bool clipValid_ = false;
    TRect clipBounds_{};
    Region effectiveClip_;
};

class HandleTable {
public:
    // A table with the stock objects.
    HandleTable();
    // The table of no drawing state: no stock objects, and every new object is refused.
    struct Inert {};
    explicit HandleTable(Inert);
    // Frees every object left.
    ~HandleTable();
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    HANDLE Add(std::unique_ptr<Object> object);
    Object* Find(HANDLE handle);
    template <class T>
    T* Get(HANDLE handle, Kind kind) {
        Object* o = Find(handle);
        return o && o->kind == kind ? static_cast<T*>(o) : nullptr;
    }
    DcObject* Dc(HANDLE h) { return Get<DcObject>(h, Kind::DC); }
    FontObject* Font(HANDLE h) { return Get<FontObject>(h, Kind::Font); }
    BrushObject* Brush(HANDLE h) { return Get<BrushObject>(h, Kind::Brush); }
    PenObject* Pen(HANDLE h) { return Get<PenObject>(h, Kind::Pen); }
    RegionObject* Rgn(HANDLE h) { return Get<RegionObject>(h, Kind::Region); }
    BitmapObject* Bitmap(HANDLE h) { return Get<BitmapObject>(h, Kind::Bitmap); }

    // Removes and frees an object; false for unknown handles.
    bool Remove(HANDLE handle);
    GdiCounts Counts() const { return counts_; }

    // Stock objects by GetStockObject index; 0 for unknown indices.
    HGDIOBJ Stock(int index) const;
    HBRUSH SysColorBrush(int index);
    HBITMAP DefaultBitmap() const { return defaultBitmap_; }

    // Adds or drops one use of an object by a DC state.
    void Use(HANDLE handle);
    void Unuse(HANDLE handle);
    void UseAll(const DcAttributes& a);
    void UnuseAll(const DcAttributes& a);

    // The screen's density; see GetScreenPixelsPerInch.
    int ScreenPixelsPerInch() const { return screenPixelsPerInch_; }
    void SetScreenPixelsPerInch(int value) {
        screenPixelsPerInch_ = value;
        menuFontHeight_ = fontHeight(look_.Fonts.Menu);
    }
    // The look's menu font height at the screen's density, worked out when either changes: items
    // ask for it each time they are painted.
    int MenuFontHeight() const { return menuFontHeight_; }
    bool SubpixelText() const { return subpixelText_; }
    void SetSubpixelText(bool value) { subpixelText_ = value; }
    // The look of the desktop this table draws for. SetLook recolours the system-colour brushes
    // in place and lets fonts realise again, so that the new smoothing reaches them.
    const SystemLook& Look() const { return look_; }
    void SetLook(const SystemLook& look);

private:
    HANDLE addStock(std::unique_ptr<Object> object);
    void count(Kind kind, int delta);

    // A handle is (serial << kSerialShift) | (slot << 4) | kind. Serials are counted for the
    // whole process and never used twice, so a handle stays unknown after its object is deleted,
    // even once the slot holds another, and is unknown to every other table.
    static constexpr unsigned kSlotBits = 24;
    static constexpr unsigned kSerialShift = 4 + kSlotBits;
    static constexpr HANDLE kSlotMask = (HANDLE{1} << kSlotBits) - 1;
    struct Slot {
        HANDLE handle = 0;
        std::unique_ptr<Object> object;
    };
    HANDLE place(std::unique_ptr<Object> object);

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    bool inert_ = false;
    GdiCounts counts_;
    // By GetStockObject index (0 where there is none) and by system colour index (0 until made).
    std::array<HGDIOBJ, DEFAULT_GUI_FONT + 1> stock_{};
    std::array<HBRUSH, COLOR_COUNT> sysBrushes_{};
    HBITMAP defaultBitmap_ = 0;
    int screenPixelsPerInch_ = 96;
    bool subpixelText_ = false;
    SystemLook look_;
    int fontHeight(const SystemFont& font) const;
    int menuFontHeight_ = -11;
};

// The current drawing state's table (kept beside DrawingState::Current() for the fast path).
extern HandleTable* g_currentTable;
HandleTable& InertTable();
inline HandleTable& Table() {
    HandleTable* const table = g_currentTable;
    return table ? *table : InertTable();
}

// What a drawing state holds: its handle table and the shared pattern bitmaps. The patterns go
// first, while the table they hold handles in still exists.
struct DrawingData {
    HandleTable table;
    std::map<std::pair<TColor, TColor>, std::unique_ptr<TBitmap>> patterns;
};

// The kind encoded in a handle's low bits.
constexpr Kind KindOfHandle(HANDLE h) { return static_cast<Kind>(h & 0xF); }

// NULLREGION, SIMPLEREGION or COMPLEXREGION.
int RegionType(const Region& region);

// A pattern brush painting surface's pixels (copied).
HBRUSH CreatePatternBrushFromSurface(const Surface& surface);

// A bitmap handle drawing on (and keeping alive) a surface shared with its maker.
HBITMAP CreateSharedBitmap(std::shared_ptr<Surface> surface);

// The font a font object stands for, matched on first use; null when no face can be loaded.
const Font* RealizeFont(FontObject& font);
// The request a font record makes.
FontRequest RequestOf(const LOGFONTA& log);

} // namespace vb::gdi
