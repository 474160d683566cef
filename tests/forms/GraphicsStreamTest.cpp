// Fonts, bitmaps and image lists in form files.
#include "TestClasses.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/ImageListStream.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GraphicsObjects.h"
#include "platform/menus/ImageList.h"
#include "platform/menus/Menus.h"

#include <gtest/gtest.h>

namespace vb::test {
namespace {

// A component with an owned font, written by copying as the settings objects' fonts are.
class TFontHolder : public TComponent {
    VB_CLASS(TFontHolder, TComponent)
public:
    using TComponent::TComponent;
    // The pointer stays the same for the holder's whole life, so a test can compare it before and
    // after a read to see whether the font was replaced.
    TFont* Font() const { return font_.get(); }
    // Copies the attributes into the owned font and keeps no hold on Value, so a caller may pass a
    // font that lives on its own stack.
    void SetFont(TFont* Value) { font_->Assign(Value); }

private:
    std::unique_ptr<TFont> font_ = std::make_unique<TFont>();
};

// A picture made on first read, as a bar picture's is.
class TPictureHolder : public TComponent {
    VB_CLASS(TPictureHolder, TComponent)
public:
    using TComponent::TComponent;
    // Returns no null: the first call makes an empty bitmap and later calls return that same one.
    // Merely asking for the picture therefore creates it, which is why an empty picture has to
    // count as nothing to store.
    TBitmap* Picture() {
        if (!picture_) picture_ = std::make_unique<TBitmap>();
        return picture_.get();
    }
    // Goes through Picture() rather than picture_, which is still null if nothing has asked for
    // the picture yet.
    void SetPicture(TBitmap* Value) { Picture()->Assign(Value); }

private:
    std::unique_ptr<TBitmap> picture_;
};

void registerGraphicsTestClasses() {
    // The static's initialiser runs once per process, so every test can call this function first.
    // Tests then work alone or in any order, without registering a class twice.
    static const bool registered = [] {
        RegisterClass<TFontHolder, TComponent>().Object("Font", &TFontHolder::Font, &TFontHolder::SetFont);
        RegisterClass<TPictureHolder, TComponent>().Object("Picture", &TPictureHolder::Picture,
                                                           &TPictureHolder::SetPicture);
        return true;
    }();
    (void)registered;
}

TEST(GraphicsStream, FontsStoreEveryAttributeButADefaultPitch) {
    registerGraphicsTestClasses();
    TFontHolder holder(nullptr);
    holder.SetName("Holder1");
    // The whole text is compared, so this also fixes the order of the lines and shows that the
    // default pitch has none.
    EXPECT_EQ(WriteComponent(&holder), "object Holder1: TFontHolder\n"
                                       "  Font.Charset = DEFAULT_CHARSET\n"
                                       "  Font.Color = clWindowText\n"
                                       "  Font.Height = -11\n"
                                       "  Font.Name = 'Tahoma'\n"
                                       "  Font.Style = []\n"
                                       "end\n");
    // Every value differs from the fresh font's, so an attribute the reader dropped would show.
    // The lines stand in the writer's own order, with Pitch between Name and Style, because the
    // text is compared whole with what is written back.
    const char* text = "object Holder1: TFontHolder\n"
                       "  Font.Charset = ANSI_CHARSET\n"
                       "  Font.Color = clWhite\n"
                       "  Font.Height = -19\n"
                       "  Font.Name = 'Times New Roman'\n"
                       "  Font.Pitch = fpFixed\n"
                       "  Font.Style = [fsBold, fsItalic]\n"
                       "end\n";
    TFont* owned = holder.Font();
    ReadComponent(&holder, text, "font.vfm");
    EXPECT_EQ(holder.Font(), owned); // the owned font was written into, never replaced
    EXPECT_EQ(holder.Font()->Charset(), ANSI_CHARSET);
    EXPECT_EQ(holder.Font()->Style(), (TFontStyles{fsBold, fsItalic}));
    EXPECT_EQ(holder.Font()->Pitch(), fpFixed);
    EXPECT_EQ(WriteComponent(&holder), text);

    // Size in points is read, and written as the height it stands for.
    ReadComponent(&holder, "object Holder1: TFontHolder\n  Font.Size = 14\nend\n", "size.vfm");
    // At 96 dots to the inch, 14 points are 14 * 96 / 72 = 18.67 pixels, rounded to 19; the minus
    // sign marks a height of the characters rather than of the cell.
    EXPECT_EQ(holder.Font()->Height(), -19);
    EXPECT_NE(WriteComponent(&holder).find("  Font.Height = -19\n"), std::string::npos);
    EXPECT_EQ(WriteComponent(&holder).find("Size"), std::string::npos);

    // A charset without a name is written as its number.
    holder.Font()->SetCharset(99);
    EXPECT_NE(WriteComponent(&holder).find("  Font.Charset = 99\n"), std::string::npos);
}

TEST(GraphicsStream, ObjectPropertiesCopyWithAssign) {
    registerGraphicsTestClasses();
    TFontHolder holder(nullptr);
    TFont other;
    other.SetName("Arial");
    const TPropInfo* p = FindClassInfo("TFontHolder")->FindProperty("Font");
    ASSERT_NE(p, nullptr);
    TFont* owned = holder.Font();
    // The setter registered for Font is SetFont, so the attributes of other are copied. Storing
    // the pointer instead would leave the holder's unique_ptr owning a font on this test's stack.
    p->SetObject(&holder, &other);
    EXPECT_EQ(holder.Font(), owned);
    EXPECT_EQ(holder.Font()->Name(), "Arial");
    // SetObject compiles with either kind of font, so the mismatch can only be caught at run time,
    // here as EConvertError.
    TTestFont wrong;
    EXPECT_THROW(p->SetObject(&holder, &wrong), EConvertError);
}

TEST(GraphicsStream, AbsurdFontHeightIsRefused) {
    registerGraphicsTestClasses();
    TFontHolder holder(nullptr);
    try {
        ReadComponent(&holder, "object H: TFontHolder\n  Font.Height = -100000\nend\n", "font.vfm");
        ADD_FAILURE();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(),
                  "font.vfm:2: Invalid property value -100000 for H.Font.Height: the value must lie between -1000 and 1000");
    }
}

// An 8-bit picture with a palette of its own, as the demo's bar pictures are.
void paintPalettePicture(TBitmap& b, int w, int h, int colors) {
    b.SetSize(w, h);
    std::vector<Pixel> palette;
    // The casts wrap round: entry 40 has red 40 * 7 = 280, stored as 24. Green runs down from 255
    // without repeating for up to 255 entries, so no two entries are equal and a colour points
    // back to a single index.
    for (int i = 0; i < colors; ++i)
        palette.push_back(ColorToPixel(RGB(static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(255 - i),
                                           static_cast<std::uint8_t>(i * 3))));
    b.SetPixelFormat(pf8bit);
    b.SetPalette(palette);
    // Pixels hold colours, not indexes, and each is taken from the palette, so storing them in 8
    // bits loses nothing. With 36 colours, x = 10 and y = 4 give 62 % 36, entry 26.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Pixels().At(x, y) = palette[static_cast<std::size_t>((x * 5 + y * 3) % colors)];
}

// Gives two upper-case digits a byte, high half first, as the form text has them: 0x4D becomes
// "4D". No bytes give an empty string.
std::string hexOf(const TBytes& bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

// The 4-byte little-endian size in front of a stored bitmap, in hexadecimal.
std::string sizeHex(std::size_t n) {
    // Each cast keeps the lowest 8 bits of what the shift leaves, so 1234, which is 0x04D2,
    // becomes "D2040000".
    return hexOf({static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n >> 16),
                  static_cast<std::uint8_t>(n >> 24)});
}

TEST(GraphicsStream, PicturesStoreTheirBmpBytesInTheirOwnFormat) {
    registerGraphicsTestClasses();
    for (int colors : {3, 36, 255}) {
        TPictureHolder holder(nullptr);
        holder.SetName("P");
        paintPalettePicture(*holder.Picture(), 48, 30, colors);
        const std::string text = WriteComponent(&holder);
        const TBytes bmp = holder.Picture()->SaveToBytes();
        ASSERT_GT(bmp.size(), 2u);
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(bmp[1], 'M');
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. 424D is "BM" in hexadecimal, the first two bytes of the bitmap after its size.
        EXPECT_EQ(text.rfind("object P: TPictureHolder\n  Picture.Data = {\n    " + sizeHex(bmp.size()) + "424D", 0), 0u)
            << text;

        // This holder has no name and no picture, so everything compared below, the name in the
        // final text included, must have come from the text.
        TPictureHolder back(nullptr);
        ReadComponent(&back, text, "picture.vfm");
        EXPECT_EQ(back.Picture()->PixelFormat(), pf8bit);
        EXPECT_EQ(back.Picture()->Palette(), holder.Picture()->Palette());
        EXPECT_EQ(back.Picture()->Pixels(), holder.Picture()->Pixels());
        EXPECT_EQ(back.Picture()->SaveToBytes(), bmp);
        EXPECT_EQ(WriteComponent(&back), text);
    }
    // An empty picture stores nothing.
    TPictureHolder empty(nullptr);
    // Writing may call Picture(), which makes a bitmap of no size; that must not bring out a data
    // line.
    EXPECT_EQ(WriteComponent(&empty).find("Picture.Data"), std::string::npos);
}

TEST(GraphicsStream, AnyBmpCanBePastedIn) {
    registerGraphicsTestClasses();
    // Five pixels of 3 bytes make 15, and BMP rows are padded to a multiple of 4, so each row here
    // ends in a padding byte the reader has to step over.
    TBitmap source(5, 3);
    source.Pixels().Fill(ColorToPixel(RGB(0, 149, 151)));
    // One odd pixel in the last column of the last row shows up rows read upside down or shifted,
    // which a single colour would hide.
    source.Pixels().At(4, 2) = ColorToPixel(clRed);
    source.SetPixelFormat(pf24bit);
    const TBytes bmp = source.SaveToBytes();
    TPictureHolder holder(nullptr);
    // The bytes begin directly with "BM", without the 4-byte size the writer puts in front, and
    // stand on one line.
    ReadComponent(&holder, "object P: TPictureHolder\n  Picture.Data = {" + hexOf(bmp) + "}\nend\n", "paste.vfm");
    EXPECT_EQ(holder.Picture()->Pixels(), source.Pixels());
    // The format comes from the pasted bytes, as nothing set one on the holder.
    EXPECT_EQ(holder.Picture()->PixelFormat(), pf24bit);
}

TEST(GraphicsStream, BadPicturesNameTheProperty) {
    registerGraphicsTestClasses();
    TBitmap source(4, 4);
    source.SetPixelFormat(pf24bit);
    TBytes bmp = source.SaveToBytes();
    // The two BMP headers take 14 + 40 = 54 bytes, so 40 bytes end inside the second one, before
    // any pixel.
    const std::string cut = hexOf(TBytes(bmp.begin(), bmp.begin() + 40));
    TBytes corrupt = bmp;
    corrupt[0] = 'X';
    // Empty braces are an error too: an empty picture is written by leaving the property out, not
    // by empty data.
    for (const std::string& data : {cut, hexOf(corrupt), std::string()}) {
        TPictureHolder holder(nullptr);
        holder.SetName("P");
        try {
            ReadComponent(&holder, "object P: TPictureHolder\n  Picture.Data = {" + data + "}\nend\n", "bad.vfm");
            ADD_FAILURE() << data;
        } catch (const EReadError& e) {
            // Only the start is compared, since the reason after it differs from case to case.
            EXPECT_EQ(e.Message().rfind("bad.vfm:2: Error reading P.Picture.Data: ", 0), 0u) << e.Message();
        }
    }
}

TEST(GraphicsStream, MenuItemBitmapsOnlyWhenThereIsOne) {
    registerGraphicsTestClasses();
    TMenuItem item(nullptr);
    item.SetName("Item1");
    EXPECT_EQ(WriteComponent(&item), "object Item1: TMenuItem\nend\n");
    // Asked after the write on purpose: writing the item must not itself give it a bitmap.
    EXPECT_FALSE(item.HasBitmap());
    item.Bitmap()->SetSize(2, 2);
    item.Bitmap()->SetPixelFormat(pf24bit);
    const std::string text = WriteComponent(&item);
    EXPECT_EQ(text.rfind("object Item1: TMenuItem\n  Bitmap.Data = {\n    " + sizeHex(item.Bitmap()->SaveToBytes().size()) + "424D", 0), 0u) << text;
    TMenuItem back(nullptr);
    ReadComponent(&back, text, "item.vfm");
    EXPECT_TRUE(back.HasBitmap());
    EXPECT_EQ(WriteComponent(&back), text);
}

TEST(GraphicsStream, ImageListsRoundTripWithMasks) {
    TImageList list(nullptr);
    list.SetName("Images1");
    for (int i = 0; i < 17; ++i) {
        // The red part tells the images apart and tops out at 16 * 15 = 240, so it does not wrap.
        Surface pixels(16, 16, ColorToPixel(RGB(static_cast<std::uint8_t>(i * 15), 10, 200)));
        std::vector<bool> mask(256, false);
        // The step grows with the image, every 3rd bit for the first and every 19th for the last,
        // so masks that were swapped or shifted would not compare equal.
        for (int k = 0; k < 256; k += 3 + i) mask[static_cast<std::size_t>(k)] = true;
        pixels.At(i % 16, i % 16) = ColorToPixel(clWhite);
        list.AddPixels(pixels, mask);
    }
    const std::string text = WriteComponent(&list);
    // The header is 28 bytes, followed at once by the image bitmap's "BM". The count is in bytes 4
    // and 5, low byte first: 1100 is 17.
    EXPECT_EQ(text.rfind("object Images1: TImageList\n  Bitmap = {\n    494C010111001400040010001000FFFFFFFF2100FFFFFFFFFFFFFFFF424D", 0), 0u) << text;
    TImageList back(nullptr);
    ReadComponent(&back, text, "images.vfm");
    ASSERT_EQ(back.Count(), 17);
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(back.ImagePixels(i), list.ImagePixels(i)) << i;
        EXPECT_EQ(back.ImageMask(i), list.ImageMask(i)) << i;
    }
    EXPECT_EQ(WriteComponent(&back), text);

    // A list of another size reads its size from the data; the other properties stay.
    TImageList big(nullptr);
    big.SetWidth(32);
    big.SetBkColor(clRed);
    LoadImageListData(big, SaveImageListData(list));
    EXPECT_EQ(big.Width(), 16);
    EXPECT_EQ(big.Count(), 17);
    EXPECT_EQ(big.BkColor(), clRed);
}

TEST(GraphicsStream, BadImageListData) {
    TImageList list(nullptr);
    list.AddPixels(Surface(16, 16, 0x123456), {});
    const TBytes good = SaveImageListData(list);
    // Changes one byte in a copy of the good data, so each case has a single fault. With 0x20 in
    // byte 5, the high half of the count, 1 image becomes 0x2001 = 8193.
    auto patched = [&](std::size_t at, std::uint8_t value) {
        TBytes b = good;
        b[at] = value;
        return b;
    };
    struct Case {
        TBytes data;
        const char* message;
    };
    // Five images at four to a row need two rows, 64 x 32, but the bitmap has one. The mask's 190
    // bytes are 62 of headers and two-colour palette plus 16 rows of 64 / 8 = 8 bytes; dropping
    // the last byte leaves 189. Offset 28 + 14 is the first byte of the image bitmap's second
    // header.
    const Case cases[] = {
        {TBytes(good.begin(), good.begin() + 10), "the header is cut short"},
        {patched(2, 2), "unknown version $0102"},
        {patched(10, 0), "image size 0 x 16"},
        {patched(5, 0x20), "8193 images"},
        {patched(4, 5), "the image bitmap is 64 x 16, too small for 5 images of 16 x 16 four to a row"},
        {TBytes(good.begin(), good.end() - 1), "the mask bitmap needs 190 bytes, but 189 are left"},
        {patched(28 + 14, 0), "the image bitmap has an unknown header"},
        {[&] { TBytes b = good; b.push_back(0); return b; }(), "unexpected bytes after the images"},
    };
    for (const Case& c : cases) {
        TImageList target(nullptr);
        // The target starts with an image of its own, so that the checks after the failure can
        // show it is left untouched: data must be found good to its last byte before the old
        // images go.
        target.AddPixels(Surface(16, 16, 0xABCDEF), {});
        try {
            LoadImageListData(target, c.data);
            ADD_FAILURE() << c.message;
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), std::string("Image list data is not valid: ") + c.message);
        }
        ASSERT_EQ(target.Count(), 1);
        EXPECT_EQ(target.ImagePixels(0).At(0, 0), 0xABCDEFu);
    }
}

// The platform pads the mask bitmap, the last of the list, up to the size it declares (in its
// file header or its image size); bytes past that size are still refused.
TEST(GraphicsStream, ImageListDataMayBePaddedAfterTheMask) {
    TImageList list(nullptr);
    list.AddPixels(Surface(16, 16, 0x123456), std::vector<bool>(256, true));
    const TBytes good = SaveImageListData(list);
    // Each byte is widened to 32 unsigned bits before its shift; as a plain int, a byte of 128 or
    // more shifted by 24 would run into the sign bit.
    auto u32At = [&](const TBytes& b, std::size_t at) {
        return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
               std::uint32_t{b[at + 3]} << 24;
    };
    auto put32At = [](TBytes& b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    const std::size_t mask = 28 + u32At(good, 28 + 2); // the header, then the image bitmap
    // Every offset below is counted from here, so the test stops if the image bitmap's size does
    // not lead to the start of the mask.
    ASSERT_EQ(good[mask], 'B');
    const std::uint32_t maskSize = u32At(good, mask + 2);
    struct Case {
        const char* what;
        std::size_t padding;
        std::size_t declaredAt;     // the field that declares the padding: bfSize or biSizeImage
        std::uint32_t declaredMore; // how much more it declares than the rows need
        bool accepted;
    };
    // The declared size is an upper limit, not a demand: 2 bytes pass where 6 are declared, while
    // 7 leave one over and fail.
    const Case cases[] = {
        {"padding within the file size", 6, mask + 2, 6, true},
        {"padding short of the file size", 2, mask + 2, 6, true},
        {"padding within the image size", 8, mask + 34, 8, true},
        {"padding past the file size", 7, mask + 2, 6, false},
        {"padding nothing declares", 4, mask + 2, 0, false},
    };
    for (const Case& c : cases) {
        TBytes data = good;
        data.insert(data.end(), c.padding, std::uint8_t{0});
        // The image size is that of the rows, from the pixels' offset to the end.
        const std::uint32_t base = c.declaredAt == mask + 2 ? maskSize : maskSize - u32At(good, mask + 10);
        // The field is overwritten with a computed total, whatever it held before. For a mask of
        // 190 bytes with its pixels at 62, the rows take 128, so 8 more declares an image size of
        // 136.
        put32At(data, c.declaredAt, base + c.declaredMore);
        TImageList target(nullptr);
        if (c.accepted) {
            LoadImageListData(target, data);
            ASSERT_EQ(target.Count(), 1) << c.what;
            EXPECT_EQ(target.ImagePixels(0), list.ImagePixels(0)) << c.what;
            EXPECT_EQ(target.ImageMask(0), list.ImageMask(0)) << c.what;
            // Written back without the padding.
            EXPECT_EQ(SaveImageListData(target), good) << c.what;
        } else {
            try {
                LoadImageListData(target, data);
                ADD_FAILURE() << c.what;
            } catch (const EInvalidGraphic& e) {
                EXPECT_EQ(e.Message(), "Image list data is not valid: unexpected bytes after the images") << c.what;
            }
        }
    }
}

} // namespace
} // namespace vb::test
