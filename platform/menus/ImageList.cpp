/*
 * Keeps equally sized small pictures, each with its pixels and a mask in which true means
 * transparent, and draws them plain, disabled or scaled. Adding from bitmaps ends in AddPixels,
 * which fits the source to the list's size. Drawing goes through drawable, which makes a
 * colour-keyed bitmap for an image the first time it is needed and keeps it with the image.
 * Changes to the set of images are reported through Change.
 */
#include "platform/menus/ImageList.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"
#include "platform/graphics/ColorScheme.h"
#include "platform/menus/private/ScaledPicture.h"

#include <algorithm>

namespace vb {

namespace {
constexpr int kMaxImageSide = 256;

bool isWhite(Pixel P) { return (P & 0xFFFFFFu) == 0xFFFFFFu; }

// A colour that no opaque pixel of the image has, to stand for its transparent pixels.
Pixel unusedKey(const Surface& Pixels, const std::vector<bool>& Mask) {
    static constexpr Pixel kCandidates[] = {0xFF00FF, 0x00FF01, 0x010203, 0xFE01FE, 0x123456};
    // Tries the candidates in turn and takes the first that no opaque pixel has; the top byte is
    // ignored in the comparison, and transparent pixels do not count.
    for (Pixel key : kCandidates) {
        bool used = false;
        for (int y = 0; y < Pixels.Height() && !used; ++y)
            for (int x = 0; x < Pixels.Width() && !used; ++x)
                used = !Mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(Pixels.Width()) + static_cast<std::size_t>(x)] &&
                       (Pixels.At(x, y) & 0xFFFFFFu) == key;
        if (!used) return key;
    }
    return kCandidates[0];
}

std::shared_ptr<TBitmap> keyedBitmap(int W, int H, Pixel Key) {
    auto bitmap = std::make_shared<TBitmap>(W, H);
    // Starts out wholly in the key colour, so each pixel the caller leaves alone is transparent.
    bitmap->Pixels().Fill(Key);
    bitmap->SetTransparentColor(PixelToColor(Key));
    bitmap->SetTransparent(true);
    return bitmap;
}

// Weighted brightness from 0 to 255: pure red gives 255 * 30 / 100 = 76, white gives 255.
int luminance(Pixel P) {
    return static_cast<int>((((P >> 16) & 0xFF) * 30 + ((P >> 8) & 0xFF) * 59 + (P & 0xFF) * 11) / 100);
}
} // namespace

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}
TCustomImageList::~TCustomImageList() { Destroying(); }

// Stored images have the old size, so a real change of width empties the list; setting the same
// width again keeps them.
void TCustomImageList::SetWidth(int Value) {
    if (Value < 1 || Value > kMaxImageSide)
        throw EInvalidOperation(Format("Invalid image list width %d", {Value}));
    if (Value == width_) return;
    width_ = Value;
    Clear();
}

// Empties the list on a real change, as SetWidth does.
void TCustomImageList::SetHeight(int Value) {
    if (Value < 1 || Value > kMaxImageSide)
        throw EInvalidOperation(Format("Invalid image list height %d", {Value}));
    if (Value == height_) return;
    height_ = Value;
    Clear();
}

// Copies the top left part of Source that fits. A larger source is cropped; with a smaller one the
// rest stays white and transparent. Returns the new image's index.
int TCustomImageList::AddPixels(const Surface& Source, const std::vector<bool>& Mask) {
    Image image{Surface(width_, height_, ColorToPixel(clWhite)), std::vector<bool>(static_cast<std::size_t>(width_) * height_, true)};
    const int w = std::min(width_, Source.Width());
    const int h = std::min(height_, Source.Height());
    // A mask counts only when it has exactly one entry per source pixel; otherwise every copied
    // pixel is opaque.
    const bool hasMask = Mask.size() == static_cast<std::size_t>(Source.Width()) * static_cast<std::size_t>(Source.Height()) &&
                         !Mask.empty();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            image.pixels.At(x, y) = Source.At(x, y);
            // The two masks have different row lengths: the source's width here, the list's width
            // for the image below.
            const std::size_t src = static_cast<std::size_t>(y) * static_cast<std::size_t>(Source.Width()) + static_cast<std::size_t>(x);
            image.mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] =
                hasMask && Mask[src];
        }
    images_.push_back(std::move(image));
    Change();
    return Count() - 1;
}

// White in Mask marks a transparent pixel, any other colour an opaque one. A nil or empty Mask
// makes the whole image opaque.
int TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
    if (!Image) throw EInvalidOperation("Cannot add a nil image to an image list");
    std::vector<bool> mask;
    if (Mask && !Mask->Empty()) {
        const Surface& source = Image->Pixels();
        // Starts as all transparent, so the part of the image that a smaller Mask does not reach
        // stays transparent.
        mask.assign(static_cast<std::size_t>(source.Width()) * static_cast<std::size_t>(source.Height()), true);
        for (int y = 0; y < std::min(source.Height(), Mask->Height()); ++y)
            for (int x = 0; x < std::min(source.Width(), Mask->Width()); ++x)
                mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(source.Width()) + static_cast<std::size_t>(x)] =
                    isWhite(Mask->Pixels().At(x, y));
    }
    return AddPixels(Image->Pixels(), mask);
}

// Cuts a strip into images of the list's width and returns the index of the first. With a width of
// 16, a strip of 50 gives 50 / 16 = 3 images and its last 2 columns are left out.
int TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
    if (!Image) throw EInvalidOperation("Cannot add a nil image to an image list");
    const Surface& source = Image->Pixels();
    // System colours are resolved first, so that the key can be compared with real pixels.
    const Pixel key = ColorToPixel(ColorToRGB(MaskColor));
    const int first = Count();
    // At least one, so a source narrower than the list's width still gives an image, padded with
    // transparent pixels.
    const int images = std::max(1, source.Width() / width_);
    for (int n = 0; n < images; ++n) {
        Surface part(width_, height_, ColorToPixel(clWhite));
        std::vector<bool> mask(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), true);
        for (int y = 0; y < std::min(height_, source.Height()); ++y)
            for (int x = 0; x < width_ && n * width_ + x < source.Width(); ++x) {
                const Pixel p = source.At(n * width_ + x, y);
                part.At(x, y) = p;
                mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] =
                    (p & 0xFFFFFFu) == key;
            }
        // Each image goes in on its own, so the change handler runs once per image.
        AddPixels(part, mask);
    }
    return first;
}

// Returns the bitmap for one image, made on first use. The image keeps ownership, so callers must
// not free the pointer or hold on to it: the disabled bitmap is replaced after a change of system
// colours.
TBitmap* TCustomImageList::drawable(const Image& AImage, bool Enabled) const {
    const int w = AImage.pixels.Width();
    const int h = AImage.pixels.Height();
    auto maskAt = [&](int X, int Y) {
        return AImage.mask[static_cast<std::size_t>(Y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(X)];
    };
    if (Enabled) {
        if (!AImage.normal) {
            // The key must differ from the opaque pixels, or these would vanish along with the
            // transparent ones.
            const Pixel key = unusedKey(AImage.pixels, AImage.mask);
            AImage.normal = keyedBitmap(w, h, key);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (!maskAt(x, y) || !masked_) AImage.normal->Pixels().At(x, y) = AImage.pixels.At(x, y);
        }
        return AImage.normal.get();
    }
    // The disabled look is made of system colours: made again after a change of scheme.
    if (AImage.disabled && AImage.disabledColors != SystemColorsGeneration()) AImage.disabled.reset();
    if (!AImage.disabled) {
        // Remembers which colours the bitmap was made with, for the check above.
        AImage.disabledColors = SystemColorsGeneration();
        // The classic disabled look: dark opaque pixels embossed, highlight below-right, shadow on top.
        const Pixel key = 0xFF00FF;
        // One pixel larger each way, to make room for the highlight that is shifted right and
        // down.
        AImage.disabled = keyedBitmap(w + 1, h + 1, key);
        Surface& out = AImage.disabled->Pixels();
        // Light pixels are dropped from the disabled picture: 0x808080 has luminance 128 and is
        // drawn, 0xC0C0C0 has exactly 192 and is not.
        auto dark = [&](int X, int Y) { return !maskAt(X, Y) && luminance(AImage.pixels.At(X, Y)) < 192; };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (dark(x, y)) out.At(x + 1, y + 1) = ColorToPixel(ColorToRGB(clBtnHighlight));
        // Needs its own pass after the highlights: where (0,0) and (1,1) are both dark, the
        // highlight of the first falls on (1,1) and the shadow must cover it.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (dark(x, y)) out.At(x, y) = ColorToPixel(ColorToRGB(clBtnShadow));
    }
    return AImage.disabled.get();
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) const {
    // An index out of range draws nothing instead of raising, unlike Delete and the pixel
    // accessors.
    if (!Canvas || Index < 0 || Index >= Count()) return;
    const Image& image = images_[static_cast<std::size_t>(Index)];
    // The background is painted only for enabled images of an unmasked list that has a background
    // colour, and before the image, which goes on top.
    if (Enabled && !masked_ && bkColor_ != clNone) {
        Canvas->Brush()->SetColor(bkColor_);
        Canvas->FillRect(Bounds(X, Y, image.pixels.Width(), image.pixels.Height()));
    }
    Canvas->Draw(X, Y, drawable(image, Enabled));
}

// Does what Draw does at the menus' picture scale, and simply calls Draw when pictures are not
// scaled.
void TCustomImageList::DrawScaled(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) const {
    if (!menus::ScalesPictures()) {
        Draw(Canvas, X, Y, Index, Enabled);
        return;
    }
    if (!Canvas || Index < 0 || Index >= Count()) return;
    const Image& image = images_[static_cast<std::size_t>(Index)];
    if (Enabled && !masked_ && bkColor_ != clNone) {
        Canvas->Brush()->SetColor(bkColor_);
        Canvas->FillRect(Bounds(X, Y, menus::PictureScaled(image.pixels.Width()), menus::PictureScaled(image.pixels.Height())));
    }
    const TBitmap* bitmap = drawable(image, Enabled);
    const Surface& pixels = bitmap->Pixels();
    // The key and the pixels are both cut to 24 bits, so that the top byte cannot spoil the
    // comparison.
    const Pixel key = ColorToPixel(bitmap->TransparentColor()) & 0xFFFFFFu;
    menus::Picture picture;
    picture.width = pixels.Width();
    picture.height = pixels.Height();
    // Both lists are filled row by row, in the same order.
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const Pixel p = pixels.At(x, y) & 0xFFFFFFu;
            picture.pixels.push_back(p);
            picture.transparent.push_back(p == key);
        }
    // The size comes from the bitmap, not the image, so a disabled picture includes its extra row
    // and column.
    menus::DrawPicture(Canvas->Handle(),
                       Bounds(X, Y, menus::PictureScaled(picture.width), menus::PictureScaled(picture.height)), picture);
}

// Resizes Target to the list's size and writes a flat picture: masked pixels get the background
// colour, or white when there is none. Returns false, leaving Target untouched, for a nil Target
// or a bad index.
bool TCustomImageList::GetBitmap(int Index, TBitmap* Target) const {
    if (!Target || Index < 0 || Index >= Count()) return false;
    const Image& image = images_[static_cast<std::size_t>(Index)];
    Target->SetSize(width_, height_);
    const Pixel back = bkColor_ == clNone ? ColorToPixel(clWhite) : ColorToPixel(ColorToRGB(bkColor_));
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            Target->Pixels().At(x, y) =
                image.mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] ? back
                                                                                                                        : image.pixels.At(x, y);
    return true;
}

void TCustomImageList::Delete(int Index) {
    if (Index < 0 || Index >= Count()) throw EListError(Format("List index out of bounds (%d)", {Index}));
    // Later images move down by one, so indices held elsewhere must be adjusted.
    images_.erase(images_.begin() + Index);
    Change();
}

void TCustomImageList::Clear() {
    // Emptying an empty list is no change, so the handler is not called.
    if (images_.empty()) return;
    images_.clear();
    Change();
}

const TCustomImageList::Image& TCustomImageList::at(int Index) const {
    if (Index < 0 || Index >= Count()) throw EListError(Format("List index out of bounds (%d)", {Index}));
    return images_[static_cast<std::size_t>(Index)];
}

// This reference and the mask's point into the list; adding, deleting or clearing can leave them
// dangling.
const Surface& TCustomImageList::ImagePixels(int Index) const { return at(Index).pixels; }
const std::vector<bool>& TCustomImageList::ImageMask(int Index) const { return at(Index).mask; }

void TCustomImageList::Assign(TPersistent* Source) {
    if (auto* other = dynamic_cast<TCustomImageList*>(Source)) {
        // The size is set directly, not through SetWidth and SetHeight, which would clear the list
        // and report changes halfway. The handler is not taken over: this list tells its own,
        // once.
        width_ = other->width_;
        height_ = other->height_;
        bkColor_ = other->bkColor_;
        masked_ = other->masked_;
        images_ = other->images_;
        Change();
        return;
    }
    // A source that is not an image list is left to the base class.
    TComponent::Assign(Source);
}

void TCustomImageList::Change() {
    if (onChange_) onChange_(this);
}

} // namespace vb
