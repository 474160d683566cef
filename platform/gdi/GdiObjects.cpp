// The handle table, object creation, selection and deletion, and the DC state calls.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/gdi/private/GdiTable.h"

#include "platform/core/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vb {
namespace gdi {

// ---- DcObject -------------------------------------------------------------------------------

std::int64_t DcObject::OffsetX() const {
    // The sum is made in 64 bits, since three 32-bit values can add up past the 32-bit range. With
    // an origin of 100, a viewport origin of 10 and a window origin of 30 the offset is 80, so
    // logical x 5 lands at 85 on the target.
    return std::int64_t{origin.X} + attrs.viewportOrg.X - attrs.windowOrg.X;
}
std::int64_t DcObject::OffsetY() const {
    return std::int64_t{origin.Y} + attrs.viewportOrg.Y - attrs.windowOrg.Y;
}

// The sum stays in 64 bits until Clamp32 brings it back into the 32-bit range of TPoint.
TPoint DcObject::ToTarget(std::int64_t x, std::int64_t y) const { return {Clamp32(x + OffsetX()), Clamp32(y + OffsetY())}; }

TRect DcObject::ToTarget(const TRect& r) const {
    const std::int64_t dx = OffsetX(), dy = OffsetY();
    return {Clamp32(r.Left + dx), Clamp32(r.Top + dy), Clamp32(r.Right + dx), Clamp32(r.Bottom + dy)};
}

// The result is cached and rebuilt only after InvalidateClip or when the target's bounds differ. A
// change of systemClip, attrs.clip or origin is not noticed here, so code that changes one of them
// on a DC already in use must call InvalidateClip. The reference shows the new clip after a
// rebuild, so don't hold it across such changes.
const Region& DcObject::EffectiveClip() {
    const TRect bounds = target ? target->Bounds() : TRect{};
    // A target that changed its size (a resized bitmap or window) changes the clip too.
    if (clipValid_ && bounds == clipBounds_) return effectiveClip_;
    Region clip;
    // systemClip is already in target coordinates and is only cut to the bounds; it is not moved
    // by origin.
    if (systemClip) {
        clip = *systemClip;
        clip.IntersectRect(bounds);
    } else {
        clip = Region::FromRect(bounds);
    }
    if (attrs.clip) {
        // Offset changes the region in place, so a copy is moved and attrs.clip stays relative to
        // the origin, ready for a later origin. A clip spanning 0 to 50 with an origin of 100
        // covers 100 to 150 on the target. The viewport and window origins play no part.
        Region own = *attrs.clip;
        // A clip that cannot be moved into place lies outside every surface.
        if (own.Offset(origin.X, origin.Y))
            clip = Region::Combine(clip, own, CombineOp::And);
        else
            clip = Region();
    }
    effectiveClip_ = std::move(clip);
    clipBounds_ = bounds;
    clipValid_ = true;
    return effectiveClip_;
}

// ---- HandleTable ----------------------------------------------------------------------------

namespace {

std::unique_ptr<Object> makeSolidBrush(COLORREF c, UINT style = BS_SOLID) {
    auto b = std::make_unique<BrushObject>();
    b->style = style;
    b->color = c;
    return b;
}

std::unique_ptr<Object> makePen(int style, COLORREF c) {
    auto p = std::make_unique<PenObject>();
    p->style = style;
    p->color = c;
    return p;
}

// The next handle serial, for every table of the process (see HandleTable).
std::uint64_t g_nextSerial = 1;

// The negative heights passed in ask for a character height rather than a cell height: -11 is 8
// points at 96 pixels per inch (8 * 96 / 72 = 10.67, rounded).
std::unique_ptr<Object> makeFont(const char* face, LONG height, LONG weight, BYTE pitch) {
    auto f = std::make_unique<FontObject>();
    f->log.lfHeight = height;
    f->log.lfWeight = weight;
    f->log.lfCharSet = DEFAULT_CHARSET;
    f->log.lfPitchAndFamily = pitch;
    std::strncpy(f->log.lfFaceName, face, LF_FACESIZE - 1);
    return f;
}

} // namespace

// The shared entries copy a handle from another entry, so SYSTEM_FONT, DEFAULT_GUI_FONT and
// ANSI_FIXED_FONT must be filled before the lines that read them.
HandleTable::HandleTable() {
    // Stock objects are made once and never counted or deleted.
    stock_[WHITE_BRUSH] = addStock(makeSolidBrush(0xFFFFFF));
    stock_[LTGRAY_BRUSH] = addStock(makeSolidBrush(0xC0C0C0));
    stock_[GRAY_BRUSH] = addStock(makeSolidBrush(0x808080));
    stock_[DKGRAY_BRUSH] = addStock(makeSolidBrush(0x404040));
    stock_[BLACK_BRUSH] = addStock(makeSolidBrush(0x000000));
    stock_[NULL_BRUSH] = addStock(makeSolidBrush(0, BS_NULL));
    stock_[WHITE_PEN] = addStock(makePen(PS_SOLID, 0xFFFFFF));
    stock_[BLACK_PEN] = addStock(makePen(PS_SOLID, 0x000000));
    stock_[NULL_PEN] = addStock(makePen(PS_NULL, 0));
    // The classic bold system face, the dialog face, and a fixed-pitch face.
    stock_[SYSTEM_FONT] = addStock(makeFont("MS Sans Serif", -11, FW_BOLD, VARIABLE_PITCH));
    stock_[DEVICE_DEFAULT_FONT] = stock_[SYSTEM_FONT];
    stock_[DEFAULT_GUI_FONT] = addStock(makeFont("MS Sans Serif", -11, FW_NORMAL, VARIABLE_PITCH));
    stock_[ANSI_VAR_FONT] = stock_[DEFAULT_GUI_FONT];
    stock_[ANSI_FIXED_FONT] = addStock(makeFont("Courier New", -13, FW_NORMAL, FIXED_PITCH));
    stock_[OEM_FIXED_FONT] = stock_[ANSI_FIXED_FONT];
    stock_[SYSTEM_FIXED_FONT] = stock_[ANSI_FIXED_FONT];
    auto bitmap = std::make_unique<BitmapObject>();
    // CreateCompatibleDC takes its first target from this bitmap without a test, so the surface
    // must exist. One pixel is enough to give a fresh memory DC a valid target.
    bitmap->surface = std::make_shared<Surface>(1, 1, 0);
    defaultBitmap_ = addStock(std::move(bitmap));
}

// An inert table makes no stock objects, and place returns 0 for whatever is added, so creation
// calls made against it fail in the ordinary way.
HandleTable::HandleTable(Inert) : inert_(true) {}

HandleTable::~HandleTable() {
    // Empty the table before the objects go, so that nothing they do on the way finds them.
    std::vector<Slot> slots = std::move(slots_);
    // With no slots left, Find returns nullptr for whatever handle a dying object passes in.
    slots_.clear();
    freeSlots_.clear();
    // The objects are destroyed here, while the table's other members are still alive, and not
    // later along with them.
    slots.clear();
}

// Puts the object into a free slot, the most recently freed one first, or into a new one at the
// end. On failure it returns 0 and the object is destroyed with the parameter.
HANDLE HandleTable::place(std::unique_ptr<Object> object) {
    if (inert_) return 0;
    std::uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        if (slots_.size() > kSlotMask) return 0; // the classic calls fail when the table is full
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    // A handle packs the serial, the slot number and, in the low four bits, the kind; slot 5
    // contributes 0x50. The serial rises with each placement, so an old handle no longer matches
    // once its slot is used again.
    const HANDLE h = static_cast<HANDLE>((g_nextSerial++ << kSerialShift) | (HANDLE{slot} << 4) |
                                         static_cast<HANDLE>(object->kind));
    slots_[slot].handle = h;
    slots_[slot].object = std::move(object);
    return h;
}

// Goes straight to place and not through Add, which keeps stock objects out of the counts. The
// flag also makes Remove skip the count and DeleteObject leave the object alone.
HANDLE HandleTable::addStock(std::unique_ptr<Object> object) {
    object->stock = true;
    return place(std::move(object));
}

HANDLE HandleTable::Add(std::unique_ptr<Object> object) {
    // The kind is read first because the object has been moved away by the time it is counted.
    const Kind kind = object->kind;
    const HANDLE h = place(std::move(object));
    if (h) count(kind, 1);
    return h;
}

// The slot number only says where to look; the whole handle must match what the slot holds, so a
// handle with an outdated serial or another kind finds nothing. Zero is refused outright, as freed
// slots store 0.
Object* HandleTable::Find(HANDLE handle) {
    const std::size_t slot = static_cast<std::size_t>((handle >> 4) & kSlotMask);
    if (handle == 0 || slot >= slots_.size() || slots_[slot].handle != handle) return nullptr;
    return slots_[slot].object.get();
}

// Checks neither uses nor the stock flag; DeleteObject does that before it calls here. The object
// itself is destroyed on return, when the slot has already been cleared and put on the free list.
bool HandleTable::Remove(HANDLE handle) {
    if (!Find(handle)) return false;
    const std::size_t slot = static_cast<std::size_t>((handle >> 4) & kSlotMask);
    // Take the object out first: its destructor may call back into the table.
    std::unique_ptr<Object> object = std::move(slots_[slot].object);
    slots_[slot].handle = 0;
    freeSlots_.push_back(static_cast<std::uint32_t>(slot));
    if (!object->stock) count(object->kind, -1);
    return true;
}

void HandleTable::count(Kind kind, int delta) {
    switch (kind) {
    case Kind::DC: counts_.dc += delta; break;
    case Kind::Font: counts_.font += delta; break;
    case Kind::Brush: counts_.brush += delta; break;
    case Kind::Pen: counts_.pen += delta; break;
    case Kind::Region: counts_.region += delta; break;
    case Kind::Bitmap: counts_.bitmap += delta; break;
    }
}

HGDIOBJ HandleTable::Stock(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < stock_.size() ? stock_[static_cast<std::size_t>(index)] : 0;
}

// Each brush is made at the first request and its handle kept, so repeated calls return the same
// one. It is a stock object, so callers may pass it to DeleteObject without losing it. If it could
// not be made, the entry stays 0 and the next call tries again.
HBRUSH HandleTable::SysColorBrush(int index) {
    if (index < 0 || index >= static_cast<int>(COLOR_COUNT)) return 0;
    HBRUSH& brush = sysBrushes_[static_cast<std::size_t>(index)];
    if (!brush) brush = addStock(makeSolidBrush(GetSysColor(static_cast<std::uint32_t>(index))));
    return brush;
}

// Turns points into a negative height, the form that means character height. At 96 pixels per inch
// 9 points give 9 * 96 / 72 = 12, so -12. The minimum of 1 keeps a tiny size from becoming 0,
// which would ask for a default height.
int HandleTable::fontHeight(const SystemFont& font) const {
    return -std::max(1, static_cast<int>(std::lround(font.Points * screenPixelsPerInch_ / 72.0)));
}

void HandleTable::SetLook(const SystemLook& look) {
    // Compared before look_ is overwritten, or the old fonts would be gone.
    const bool fontsChanged = !(look.Fonts == look_.Fonts);
    look_ = look;
    menuFontHeight_ = fontHeight(look_.Fonts.Menu);
    // Brushes already handed out are recoloured in place, so their handles stay valid. Those not
    // made yet are skipped and take their colour from GetSysColor when first asked for.
    for (std::size_t i = 0; i < sysBrushes_.size(); ++i)
        if (BrushObject* b = Brush(sysBrushes_[i])) b->color = look_.Colors.Colors[i] & 0xFFFFFFu;
    // A change of colours alone keeps the realised fonts; a change of fonts drops the realised
    // form of every font in the table, stock ones included.
    if (!fontsChanged) return;
    for (Slot& slot : slots_)
        if (slot.object && slot.object->kind == Kind::Font) static_cast<FontObject&>(*slot.object).realised.reset();
}

// The count covers selections in current and saved DC states, and DeleteObject refuses while it is
// above 0. A handle that finds nothing is ignored.
void HandleTable::Use(HANDLE handle) {
    if (Object* o = Find(handle)) ++o->uses;
}
void HandleTable::Unuse(HANDLE handle) {
    if (Object* o = Find(handle); o && o->uses > 0) --o->uses;
}
// Must name the same members as UnuseAll, or the counts drift and objects become undeletable or
// are deleted while selected. The clip is absent because no region handle is kept in the
// attributes.
void HandleTable::UseAll(const DcAttributes& a) {
    Use(a.font);
    Use(a.brush);
    Use(a.pen);
    Use(a.bitmap);
}
void HandleTable::UnuseAll(const DcAttributes& a) {
    Unuse(a.font);
    Unuse(a.brush);
    Unuse(a.pen);
    Unuse(a.bitmap);
}

HandleTable* g_currentTable = nullptr;

HandleTable& InertTable() {
    // Never destroyed, so that objects freed during static destruction still find a table that
    // refuses them; it holds nothing and never changes.
    static HandleTable* const inert = new HandleTable(HandleTable::Inert{});
    return *inert;
}

HBRUSH CreatePatternBrushFromSurface(const Surface& surface) {
    // An empty surface has no pixels to repeat, so no brush is made.
    if (surface.Empty()) return 0;
    auto b = std::make_unique<BrushObject>();
    b->style = BS_PATTERN;
    b->pattern = surface;
    return Table().Add(std::move(b));
}

// The bitmap shares the surface with the caller: what one draws the other sees, and the pixels
// live until the last owner lets go.
HBITMAP CreateSharedBitmap(std::shared_ptr<Surface> surface) {
    if (!surface) return 0;
    auto b = std::make_unique<BitmapObject>();
    b->surface = std::move(surface);
    return Table().Add(std::move(b));
}

namespace {

// A new DC with the stock tools selected; nil (and handle 0) when the table refuses it.
DcObject* newDc(HandleTable& t, HDC& handle) {
    auto dc = std::make_unique<DcObject>();
    // The table takes ownership below; the plain pointer stays good because the object itself does
    // not move.
    DcObject* raw = dc.get();
    raw->attrs.font = t.Stock(SYSTEM_FONT);
    raw->attrs.brush = t.Stock(WHITE_BRUSH);
    raw->attrs.pen = t.Stock(BLACK_PEN);
    handle = t.Add(std::move(dc));
    if (!handle) return nullptr;
    // Counted only once the DC is in the table, since a refused DC would leave uses that nobody
    // takes back. No bitmap is set yet, so CreateCompatibleDC counts its own.
    t.UseAll(raw->attrs);
    return raw;
}

// Takes back the uses of the current state and of each saved one, so that the tools can be deleted
// again. Remove must come last, because it frees dc.
void destroyDc(HandleTable& t, HDC handle, DcObject* dc) {
    t.UnuseAll(dc->attrs);
    for (const DcAttributes& a : dc->saved) t.UnuseAll(a);
    // Only the current bitmap can carry this DC's mark: selecting another bitmap clears the mark
    // on the one replaced, even if a saved state still refers to it.
    if (BitmapObject* b = t.Bitmap(dc->attrs.bitmap); b && b->selectedInto == handle) b->selectedInto = 0;
    t.Remove(handle);
}

} // namespace
} // namespace gdi

using gdi::Table;

GdiCounts GdiObjectCounts() { return Table().Counts(); }

// ---- Creation -------------------------------------------------------------------------------

HFONT CreateFontIndirectA(const LOGFONTA* logfont) {
    if (!logfont) return 0;
    auto f = std::make_unique<gdi::FontObject>();
    f->log = *logfont;
    // Read the name up to its zero, never past the array; always keep a terminator.
    const void* zero = std::memchr(logfont->lfFaceName, 0, LF_FACESIZE);
    // "Arial" gives a length of 5. A name that fills the array without a zero is cut by one
    // character to leave room for the terminator.
    const std::size_t len = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - logfont->lfFaceName)
                                 : LF_FACESIZE - 1;
    // The whole array is cleared first, so stray bytes after the caller's terminator are not kept
    // and handed out again by GetObjectA.
    std::memset(f->log.lfFaceName, 0, LF_FACESIZE);
    std::memcpy(f->log.lfFaceName, logfont->lfFaceName, len);
    return Table().Add(std::move(f));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, const char* faceName) {
    // Starting from zeros keeps the face name terminated, as strncpy adds no zero when it copies
    // its full limit. A null name leaves the field empty.
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto b = std::make_unique<gdi::BrushObject>();
    // The colour is fixed at creation. SetLook recolours only the brushes made by SysColorBrush,
    // not this one.
    b->color = ColorToRGB(color) & 0xFFFFFFu;
    return Table().Add(std::move(b));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    gdi::BitmapObject* b = Table().Bitmap(bitmap);
    if (!b || !b->surface) return 0;
    return gdi::CreatePatternBrushFromSurface(*b->surface);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* logbrush) {
    if (!logbrush) return 0;
    switch (logbrush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(logbrush->lbColor);
    case BS_NULL: {
        auto b = std::make_unique<gdi::BrushObject>();
        b->style = BS_NULL;
        return Table().Add(std::move(b));
    }
    // For a pattern brush lbHatch carries the bitmap's handle and lbColor is not used.
    case BS_PATTERN: return CreatePatternBrush(static_cast<HBITMAP>(logbrush->lbHatch));
    default: return 0;
    }
}

HBRUSH GetSysColorBrush(int index) { return Table().SysColorBrush(index); }

HPEN CreatePen(int style, int width, COLORREF color) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME) return 0;
    auto p = std::make_unique<gdi::PenObject>();
    p->style = style;
    // A width of 0 is a one-pixel pen, as it is on the screen.
    p->width = std::max(1, width);
    p->color = ColorToRGB(color) & 0xFFFFFFu;
    return Table().Add(std::move(p));
}

// Whatever the source depth, the pixels are stored in the Surface's own Pixel format. Without bits
// the bitmap keeps its initial 0. A width or height of 0 is accepted.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32)) return 0;
    // The product is taken in 64 bits, so large sides cannot overflow it before it is compared
    // with the limit.
    if (width < 0 || height < 0 || width > Surface::kMaxSide || height > Surface::kMaxSide ||
        std::int64_t{width} * height > Surface::kMaxPixels)
        return 0;
    auto b = std::make_unique<gdi::BitmapObject>();
    b->surface = std::make_shared<Surface>(width, height, 0);
    if (bits) {
        const auto* src = static_cast<const std::uint8_t*>(bits);
        // Rows are padded to whole 16-bit words.
        const std::size_t stride = ((static_cast<std::size_t>(width) * bitsPerPixel + 15) / 16) * 2;
        // The first source row is the top one. Three pixels at 24 bits are 72 bits, which round up
        // to 5 words, so rows lie 10 bytes apart though only 9 bytes hold pixels.
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = src + stride * static_cast<std::size_t>(y);
            Pixel* out = b->surface->Row(y);
            for (int x = 0; x < width; ++x) {
                if (bitsPerPixel == 1) {
                    // The highest bit of a byte is the leftmost pixel: x = 10 reads byte 1 with
                    // the mask 0x80 >> 2 = 0x20.
                    out[x] = (row[x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFF : 0x000000;
                } else {
                    const std::uint8_t* p = row + static_cast<std::size_t>(x) * (bitsPerPixel / 8);
                    // The source stores the lowest byte first, so bytes 0x10, 0x20, 0x30 become
                    // 0x302010. The fourth byte of a 32-bit pixel is dropped.
                    out[x] = (Pixel{p[2]} << 16) | (Pixel{p[1]} << 8) | p[0];
                }
            }
        }
    }
    return Table().Add(std::move(b));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    (void)dc;
    // The DC makes no difference, since bitmaps of all accepted depths end up in the same kind of
    // surface.
    return CreateBitmap(width, height, 1, 32, nullptr);
}

// ---- Generic object calls -------------------------------------------------------------------

HGDIOBJ GetStockObject(int index) { return Table().Stock(index); }

namespace {

// Moves one use from the old object to the new, so a DC state holds one use for each tool it
// names. Selecting the current object again changes nothing.
HGDIOBJ selectInto(gdi::HandleTable& t, HANDLE& slot, HGDIOBJ object) {
    const HGDIOBJ previous = slot;
    if (previous == object) return previous;
    t.Use(object);
    t.Unuse(previous);
    slot = object;
    return previous;
}

} // namespace

// The object's kind decides which attribute is replaced. Returns the handle that was selected
// before, except for regions, and 0 on failure with the DC unchanged.
HGDIOBJ SelectObject(HDC dcHandle, HGDIOBJ object) {
    auto& t = Table();
    gdi::DcObject* dc = t.Dc(dcHandle);
    gdi::Object* o = t.Find(object);
    if (!dc || !o) return 0;
    switch (o->kind) {
    case gdi::Kind::Font: return selectInto(t, dc->attrs.font, object);
    case gdi::Kind::Brush: return selectInto(t, dc->attrs.brush, object);
    case gdi::Kind::Pen: return selectInto(t, dc->attrs.pen, object);
    case gdi::Kind::Bitmap: {
        // Only a memory DC draws into a bitmap; the target of a surface DC is set by the code that
        // creates or retargets it.
        if (!dc->memory) return 0;
        auto* b = static_cast<gdi::BitmapObject*>(o);
        if (object == dc->attrs.bitmap) return object;
        // A bitmap lives in one memory DC at a time (the shared stock bitmap excepted).
        if (!b->stock && b->selectedInto != 0 && b->selectedInto != dcHandle) return 0;
        // The old bitmap gives up its mark so that another memory DC can take it. The handle is
        // compared because the stock bitmap is never marked.
        if (gdi::BitmapObject* old = t.Bitmap(dc->attrs.bitmap); old && old->selectedInto == dcHandle)
            old->selectedInto = 0;
        if (!b->stock) b->selectedInto = dcHandle;
        const HGDIOBJ previous = selectInto(t, dc->attrs.bitmap, object);
        // A plain pointer into the bitmap is enough: the use counted by selectInto stops
        // DeleteObject from freeing the bitmap while it is selected.
        dc->target = b->surface.get();
        dc->InvalidateClip();
        return previous;
    }
    case gdi::Kind::Region: {
        // No use is counted, so the region can be deleted while its clip is in force. The result
        // is a region type and not a handle, so it cannot be selected back; SaveDC and RestoreDC
        // bring back an earlier clip.
        dc->attrs.clip = static_cast<gdi::RegionObject*>(o)->region;
        dc->InvalidateClip();
        return static_cast<HGDIOBJ>(gdi::RegionType(dc->EffectiveClip()));
    }
    case gdi::Kind::DC: return 0;
    }
    return 0;
}

// Stock objects report success but stay. An object in a current or saved DC state is refused:
// after selecting font A, calling SaveDC and selecting font B, A still has one use and cannot be
// deleted until that state is dropped or restored and A is deselected. DCs go through DeleteDC
// instead.
BOOL DeleteObject(HGDIOBJ object) {
    auto& t = Table();
    gdi::Object* o = t.Find(object);
    if (!o || o->kind == gdi::Kind::DC) return FALSE;
    if (o->stock) return TRUE;
    if (o->uses > 0) return FALSE;
    if (o->kind == gdi::Kind::Bitmap && static_cast<gdi::BitmapObject*>(o)->selectedInto != 0) return FALSE;
    return t.Remove(object) ? TRUE : FALSE;
}

int GetObjectA(HGDIOBJ object, int size, void* buffer) {
    gdi::Object* o = Table().Find(object);
    if (!o || size < 0) return 0;
    // Without a buffer the result is the size needed. Otherwise at most size bytes are copied, so
    // a short buffer receives the first part of the structure and the return value tells how much.
    auto put = [&](const auto& value) -> int {
        constexpr int needed = static_cast<int>(sizeof(value));
        if (!buffer) return needed;
        const int n = std::min(size, needed);
        std::memcpy(buffer, &value, static_cast<std::size_t>(n));
        return n;
    };
    switch (o->kind) {
    case gdi::Kind::Font: return put(static_cast<gdi::FontObject*>(o)->log);
    case gdi::Kind::Brush: {
        auto* b = static_cast<gdi::BrushObject*>(o);
        return put(LOGBRUSH{b->style, b->color, 0});
    }
    case gdi::Kind::Pen: {
        auto* p = static_cast<gdi::PenObject*>(o);
        return put(LOGPEN{static_cast<UINT>(p->style), TPoint{p->width, 0}, p->color});
    }
    case gdi::Kind::Bitmap: {
        auto* b = static_cast<gdi::BitmapObject*>(o);
        BITMAP bm{};
        bm.bmWidth = b->surface->Width();
        bm.bmHeight = b->surface->Height();
        // Describes the stored form, not the one passed to CreateBitmap: a bitmap made from 1-bit
        // data still reports 32 bits and 4 bytes per pixel. bmBits stays null.
        bm.bmWidthBytes = bm.bmWidth * 4;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = 32;
        return put(bm);
    }
    default: return 0;
    }
}

DWORD GetObjectType(HGDIOBJ object) {
    gdi::Object* o = Table().Find(object);
    if (!o) return 0;
    switch (o->kind) {
    case gdi::Kind::DC: return static_cast<gdi::DcObject*>(o)->memory ? OBJ_MEMDC : OBJ_DC;
    case gdi::Kind::Font: return OBJ_FONT;
    case gdi::Kind::Brush: return OBJ_BRUSH;
    case gdi::Kind::Pen: return OBJ_PEN;
    case gdi::Kind::Region: return OBJ_REGION;
    case gdi::Kind::Bitmap: return OBJ_BITMAP;
    }
    return 0;
}

// Returns the handle without adding a use. There is no case for regions, since the DC remembers a
// clip but not the handle it came from.
HGDIOBJ GetCurrentObject(HDC dcHandle, UINT type) {
    gdi::DcObject* dc = Table().Dc(dcHandle);
    if (!dc) return 0;
    switch (type) {
    case OBJ_FONT: return dc->attrs.font;
    case OBJ_BRUSH: return dc->attrs.brush;
    case OBJ_PEN: return dc->attrs.pen;
    case OBJ_BITMAP: return dc->attrs.bitmap;
    default: return 0;
    }
}

// ---- Device contexts ------------------------------------------------------------------------

HDC CreateCompatibleDC(HDC reference) {
    (void)reference;
    auto& t = Table();
    HDC handle = 0;
    gdi::DcObject* dc = gdi::newDc(t, handle);
    if (!dc) return 0;
    dc->memory = true;
    dc->attrs.bitmap = t.DefaultBitmap();
    // newDc counted its tools before the bitmap was set, so this use is added here; destroyDc
    // takes it back with the rest. Several DCs can hold the default bitmap at once, as stock
    // bitmaps are never marked.
    t.Use(dc->attrs.bitmap);
    dc->target = t.Bitmap(dc->attrs.bitmap)->surface.get();
    return handle;
}

// The target is borrowed, so it must outlive the DC or be replaced through RetargetSurfaceDC. The
// clip is in target coordinates and is not shifted by origin.
HDC CreateSurfaceDC(Surface* target, TPoint origin, const Region& clip, HWND window) {
    auto& t = Table();
    HDC handle = 0;
    gdi::DcObject* dc = gdi::newDc(t, handle);
    if (!dc) return 0;
    dc->window = window;
    dc->target = target;
    dc->origin = origin;
    dc->systemClip = clip;
    return handle;
}

// With no system clip, drawing is limited by the target's bounds and the DC's own clip alone.
HDC CreateSurfaceDC(Surface* target, TPoint origin, HWND window) {
    auto& t = Table();
    HDC handle = 0;
    gdi::DcObject* dc = gdi::newDc(t, handle);
    if (!dc) return 0;
    dc->window = window;
    dc->target = target;
    dc->origin = origin;
    return handle;
}

BOOL DeleteDC(HDC handle) {
    auto& t = Table();
    gdi::DcObject* dc = t.Dc(handle);
    if (!dc) return FALSE;
    gdi::destroyDc(t, handle, dc);
    return TRUE;
}

BOOL DeleteSurfaceDC(HDC handle) { return DeleteDC(handle); }

HWND WindowOfDC(HDC handle) {
    gdi::DcObject* dc = Table().Dc(handle);
    return dc ? dc->window : 0;
}

// Replaces the outer limit only; a clip selected by the drawing code stays in attrs and is
// combined with the new one.
BOOL SetSurfaceDCClip(HDC handle, const Region& clip) {
    gdi::DcObject* dc = Table().Dc(handle);
    if (!dc || dc->memory) return FALSE;
    dc->systemClip = clip;
    dc->InvalidateClip();
    return TRUE;
}

BOOL RetargetSurfaceDC(HDC handle, Surface* target, TPoint origin) {
    gdi::DcObject* dc = Table().Dc(handle);
    if (!dc || dc->memory) return FALSE;
    dc->target = target;
    dc->origin = origin;
    // Needed even if the new target has the same size, because the DC's own clip moves with origin
    // and EffectiveClip compares only bounds.
    dc->InvalidateClip();
    return TRUE;
}

// The pointer is borrowed and lasts only as long as something keeps the surface alive.
Surface* SurfaceOfBitmap(HBITMAP bitmap) {
    gdi::BitmapObject* b = Table().Bitmap(bitmap);
    return b ? b->surface.get() : nullptr;
}

// Returns the new depth, so the first save gives 1, and 0 means failure. The copy counts its own
// uses, which keeps its tools from being deleted even after others are selected.
int SaveDC(HDC handle) {
    auto& t = Table();
    gdi::DcObject* dc = t.Dc(handle);
    if (!dc) return 0;
    dc->saved.push_back(dc->attrs);
    t.UseAll(dc->attrs);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC handle, int savedDC) {
    auto& t = Table();
    gdi::DcObject* dc = t.Dc(handle);
    if (!dc || savedDC == 0) return FALSE;
    const int depth = static_cast<int>(dc->saved.size());
    // A positive number is a level from SaveDC; a negative one counts back from the latest. With
    // three saved states, -1 gives 3 + 1 - 1 = 3 and -3 gives 1, while -4 gives 0 and is refused
    // below.
    const int level = savedDC > 0 ? savedDC : depth + 1 + savedDC;
    if (level < 1 || level > depth) return FALSE;
    // Drop the states above the one restored.
    while (static_cast<int>(dc->saved.size()) > level) {
        t.UnuseAll(dc->saved.back());
        dc->saved.pop_back();
    }
    // Moved out before pop_back destroys the entry. Its uses go along with it, so they are not
    // counted again.
    gdi::DcAttributes next = std::move(dc->saved.back());
    dc->saved.pop_back();
    // The saved state already holds its uses; the current state's go away.
    t.UnuseAll(dc->attrs);
    // The bitmap needs extra work because its mark and the DC's target lie outside the attributes
    // and would not follow when they are replaced.
    if (dc->memory && next.bitmap != dc->attrs.bitmap) {
        if (gdi::BitmapObject* old = t.Bitmap(dc->attrs.bitmap); old && old->selectedInto == handle)
            old->selectedInto = 0;
        gdi::BitmapObject* b = t.Bitmap(next.bitmap);
        // The bitmap may have been selected into another memory DC since the save, because only
        // the current one is marked.
        if (b && (b->stock || b->selectedInto == 0)) {
            if (!b->stock) b->selectedInto = handle;
            dc->target = b->surface.get();
        } else {
            // The saved bitmap has gone elsewhere meanwhile: fall back to the stock bitmap.
            t.Unuse(next.bitmap);
            next.bitmap = t.DefaultBitmap();
            // The fallback takes over the use just given up, so the restored state again holds one
            // for its bitmap.
            t.Use(next.bitmap);
            dc->target = t.Bitmap(next.bitmap)->surface.get();
        }
    }
    dc->attrs = std::move(next);
    dc->InvalidateClip();
    return TRUE;
}

namespace {

// Shared by the origin and position calls, with the member pointer naming the field. The cached
// clip stays valid, since it depends on the DC's origin and not on these points.
BOOL setPoint(HDC handle, TPoint gdi::DcAttributes::*member, int x, int y, TPoint* previous, bool relative) {
    gdi::DcObject* dc = Table().Dc(handle);
    if (!dc) return FALSE;
    TPoint& p = dc->attrs.*member;
    if (previous) *previous = p;
    // A relative move adds in 64 bits and wraps back to 32: a viewport x of 10 offset by 5 becomes
    // 15.
    p = relative ? TPoint{Wrap32(std::int64_t{p.X} + x), Wrap32(std::int64_t{p.Y} + y)} : TPoint{x, y};
    return TRUE;
}

BOOL getPoint(HDC handle, TPoint gdi::DcAttributes::*member, TPoint* out) {
    gdi::DcObject* dc = Table().Dc(handle);
    if (!dc || !out) return FALSE;
    *out = dc->attrs.*member;
    return TRUE;
}

} // namespace

BOOL SetWindowOrgEx(HDC dc, int x, int y, TPoint* previous) {
    return setPoint(dc, &gdi::DcAttributes::windowOrg, x, y, previous, false);
}
BOOL GetWindowOrgEx(HDC dc, TPoint* point) { return getPoint(dc, &gdi::DcAttributes::windowOrg, point); }
BOOL SetViewportOrgEx(HDC dc, int x, int y, TPoint* previous) {
    return setPoint(dc, &gdi::DcAttributes::viewportOrg, x, y, previous, false);
}
BOOL GetViewportOrgEx(HDC dc, TPoint* point) { return getPoint(dc, &gdi::DcAttributes::viewportOrg, point); }
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, TPoint* previous) {
    return setPoint(dc, &gdi::DcAttributes::viewportOrg, dx, dy, previous, true);
}
BOOL SetBrushOrgEx(HDC dc, int x, int y, TPoint* previous) {
    return setPoint(dc, &gdi::DcAttributes::brushOrg, x, y, previous, false);
}
BOOL MoveToEx(HDC dc, int x, int y, TPoint* previous) {
    return setPoint(dc, &gdi::DcAttributes::position, x, y, previous, false);
}
BOOL GetCurrentPositionEx(HDC dc, TPoint* point) { return getPoint(dc, &gdi::DcAttributes::position, point); }

namespace {

// Returns the old colour. Stored colours are cut to 24 bits, so a colour set here cannot be
// mistaken for CLR_INVALID.
COLORREF setColor(HDC handle, COLORREF gdi::DcAttributes::*member, COLORREF color) {
    gdi::DcObject* dc = Table().Dc(handle);
    if (!dc) return CLR_INVALID;
    const COLORREF old = dc->attrs.*member;
    dc->attrs.*member = ColorToRGB(color) & 0xFFFFFFu;
    return old;
}

COLORREF getColor(HDC handle, COLORREF gdi::DcAttributes::*member) {
    gdi::DcObject* dc = Table().Dc(handle);
    return dc ? dc->attrs.*member : CLR_INVALID;
}

} // namespace

COLORREF SetTextColor(HDC dc, COLORREF color) { return setColor(dc, &gdi::DcAttributes::textColor, color); }
COLORREF GetTextColor(HDC dc) { return getColor(dc, &gdi::DcAttributes::textColor); }
COLORREF SetBkColor(HDC dc, COLORREF color) { return setColor(dc, &gdi::DcAttributes::bkColor, color); }
COLORREF GetBkColor(HDC dc) { return getColor(dc, &gdi::DcAttributes::bkColor); }
int SetBkMode(HDC handle, int mode) {
    gdi::DcObject* dc = Table().Dc(handle);
    // Neither valid mode is 0, so 0 is free to mean failure, and a wrong mode leaves the old one
    // in force.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    const int old = dc->attrs.bkMode;
    dc->attrs.bkMode = mode;
    return old;
}
int GetBkMode(HDC handle) {
    gdi::DcObject* dc = Table().Dc(handle);
    return dc ? dc->attrs.bkMode : 0;
}
int SetPolyFillMode(HDC handle, int mode) {
    gdi::DcObject* dc = Table().Dc(handle);
    if (!dc || (mode != ALTERNATE && mode != WINDING)) return 0;
    const int old = dc->attrs.polyFillMode;
    dc->attrs.polyFillMode = mode;
    return old;
}
int GetPolyFillMode(HDC handle) {
    gdi::DcObject* dc = Table().Dc(handle);
    return dc ? dc->attrs.polyFillMode : 0;
}
int SetROP2(HDC handle, int mode) {
    gdi::DcObject* dc = Table().Dc(handle);
    if (!dc || mode < R2_BLACK || mode > R2_WHITE) return 0;
    const int old = dc->attrs.rop2;
    dc->attrs.rop2 = mode;
    return old;
}
int GetROP2(HDC handle) {
    gdi::DcObject* dc = Table().Dc(handle);
    return dc ? dc->attrs.rop2 : 0;
}

int GetDeviceCaps(HDC handle, int index) {
    gdi::DcObject* dc = Table().Dc(handle);
    if (!dc) return 0;
    switch (index) {
    // The size is that of the surface drawn on, not of the screen, so for a memory DC it changes
    // with the selected bitmap.
    case HORZRES: return dc->target ? dc->target->Width() : 0;
    case VERTRES: return dc->target ? dc->target->Height() : 0;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    // The customary answer for devices with more than 8 bits per pixel, where the count is not
    // meaningful.
    case NUMCOLORS: return -1;
    case LOGPIXELSX:
    case LOGPIXELSY: return Table().ScreenPixelsPerInch();
    default: return 0;
    }
}

int GetScreenPixelsPerInch() { return Table().ScreenPixelsPerInch(); }

int SystemMenuFontHeight() { return Table().MenuFontHeight(); }

BOOL SetSubpixelText(BOOL enable) {
    const BOOL was = Table().SubpixelText() ? TRUE : FALSE;
    Table().SetSubpixelText(enable != FALSE);
    return was;
}

BOOL GetSubpixelText() { return Table().SubpixelText() ? TRUE : FALSE; }

BOOL SetScreenPixelsPerInch(int pixelsPerInch) {
    // A resolution of 0 would round every font size to nothing, leaving fontHeight to return -1
    // throughout.
    if (pixelsPerInch < 1 || pixelsPerInch > 4800) return FALSE;
    Table().SetScreenPixelsPerInch(pixelsPerInch);
    return TRUE;
}

// Changes nothing; it only tells whether the handle is a brush.
BOOL UnrealizeObject(HGDIOBJ object) { return Table().Brush(object) ? TRUE : FALSE; }

UINT SetTextAlign(HDC handle, UINT align) {
    gdi::DcObject* dc = Table().Dc(handle);
    if (!dc) return GDI_ERROR;
    const UINT old = dc->attrs.textAlign;
    // Unknown bits are dropped. TA_RIGHT and TA_BOTTOM pass too, as their bits lie within
    // TA_CENTER and TA_BASELINE, while TA_LEFT and TA_TOP are 0 and need no bit.
    dc->attrs.textAlign = align & (TA_UPDATECP | TA_CENTER | TA_BASELINE | TA_RTLREADING);
    return old;
}
UINT GetTextAlign(HDC handle) {
    gdi::DcObject* dc = Table().Dc(handle);
    return dc ? dc->attrs.textAlign : GDI_ERROR;
}

} // namespace vb
