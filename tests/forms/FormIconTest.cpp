// A form's icon: every image of its icon file read, written back byte for byte, drawn by its
// mask or alpha; a lying icon names file and line, and its images count against the budget.
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/forms/Application.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/Icon.h"
#include "platform/forms/Picture.h"
#include "platform/windows/Desktop.h"

#include <gtest/gtest.h>

#include <memory>

namespace vb {
namespace {

// Builds a two-image icon file byte by byte and checks how forms, pictures and the window caption
// read, write and draw it. Values are stored low byte first, so 0x1234 becomes 34 12, and bits
// above the sixteenth are dropped by the casts. The headers and images made with these helpers go
// into twoImageIcon, and iconForm wraps its bytes as hexadecimal in a form text. The tests rely on
// the exact sizes, colours and transparent areas chosen here.
void put16(TBytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(TBytes& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A 40-byte bitmap header. The height is doubled because in an icon it counts the colour rows and
// the mask rows together, so a side of 16 is stored as 32. The six zeros at the end fill the
// remaining 24 bytes, and zero compression means plain pixels.
TBytes dibHeader(int side, int bits) {
    TBytes out;
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(side));
    put32(out, static_cast<std::uint32_t>(side * 2));
    put16(out, 1);
    put16(out, static_cast<std::uint32_t>(bits));
    for (int i = 0; i < 6; ++i) put32(out, 0);
    return out;
}

constexpr Pixel kSmallColour = 0x2040C0;
constexpr Pixel kLargeColour = 0x30A050;

// 16 x 16 in 24 bits whose four left columns are transparent by the AND mask.
TBytes smallImage() {
    TBytes out = dibHeader(16, 24);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Bitmaps store blue first, so 0x2040C0 goes out as C0 40 20. A row takes 16 * 3 = 48
            // bytes, already a multiple of four, and needs no padding.
            out.push_back(kSmallColour & 0xFF);
            out.push_back((kSmallColour >> 8) & 0xFF);
            out.push_back((kSmallColour >> 16) & 0xFF);
        }
    for (int y = 0; y < 16; ++y) {
        // 0xF0 sets the first four bits, which makes columns 0 to 3 transparent. The mask row
        // needs two bytes but is padded to four.
        out.push_back(0xF0);
        out.push_back(0);
        out.push_back(0);
        out.push_back(0);
    }
    return out;
}

// 32 x 32 in 32 bits: the top half half opaque, the bottom half opaque; an empty mask.
TBytes largeImage() {
    TBytes out = dibHeader(32, 32);
    for (int row = 0; row < 32; ++row) // bottom-up
        for (int x = 0; x < 32; ++x) {
            out.push_back(kLargeColour & 0xFF);
            out.push_back((kLargeColour >> 8) & 0xFF);
            out.push_back((kLargeColour >> 16) & 0xFF);
            // Rows are stored from the bottom up, so the first 16 written are the lower half of
            // the picture and get full opacity.
            out.push_back(row < 16 ? 255 : 128);
        }
    // One bit per pixel gives 4 bytes for each of the 32 rows. All zero means nothing is masked,
    // leaving transparency to the alpha bytes.
    out.insert(out.end(), 32 * 4, 0);
    return out;
}

TBytes twoImageIcon() {
    const TBytes images[] = {smallImage(), largeImage()};
    const int sides[] = {16, 32}, bits[] = {24, 32};
    TBytes out;
    put16(out, 0);
    put16(out, 1);
    put16(out, 2);
    // The images start after the 6-byte header and two 16-byte directory entries, at 38. The first
    // image has 40 + 768 + 64 = 872 bytes, so the second starts at 910.
    std::uint32_t offset = 6 + 2 * 16;
    for (int i = 0; i < 2; ++i) {
        out.push_back(static_cast<std::uint8_t>(sides[i]));
        out.push_back(static_cast<std::uint8_t>(sides[i]));
        out.push_back(0);
        out.push_back(0);
        put16(out, 1);
        put16(out, static_cast<std::uint32_t>(bits[i]));
        put32(out, static_cast<std::uint32_t>(images[i].size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    // Must append in the same order as the directory, since the offsets above were computed that
    // way.
    for (const TBytes& image : images) out.insert(out.end(), image.begin(), image.end());
    return out;
}

std::string hexOf(const TBytes& bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

std::string iconForm(const TBytes& ico) {
    return "object Form1: TForm\n  Icon.Data = {" + hexOf(ico) + "}\n  Caption = 'Iconic'\nend\n";
}

TEST(FormIcon, AnIconOfTwoImagesReadsWritesAndReadsAgainByteForByte) {
    auto desktop = CreateHeadlessDesktop();
    const TBytes ico = twoImageIcon();
    TForm form(nullptr);
    ReadComponent(&form, iconForm(ico), "icon.vfm");
    TIcon* icon = form.Icon();
    ASSERT_EQ(icon->ImageCount(), 2);
    EXPECT_EQ(icon->Width(), 32);
    EXPECT_EQ(icon->Height(), 32);
    EXPECT_EQ(icon->LargestImage(), 1);
    EXPECT_EQ(icon->ImageNearest(16), 0);
    // 20 is 4 away from 16 and 12 away from 32. The next check, 24, is 8 away from both, and the
    // larger image wins the tie.
    EXPECT_EQ(icon->ImageNearest(20), 0);
    EXPECT_EQ(icon->ImageNearest(24), 1);
    const DecodedImage& small = icon->Image(0);
    EXPECT_EQ(small.pixels.At(8, 8) & 0xFFFFFF, kSmallColour);
    ASSERT_EQ(small.alpha.size(), 256u);
    EXPECT_EQ(small.alpha[3], 0);  // masked
    EXPECT_EQ(small.alpha[4], 255);
    const DecodedImage& large = icon->Image(1);
    ASSERT_EQ(large.alpha.size(), 1024u);
    // The decoded image is top-down, so index 0 belongs to the half-opaque upper half although the
    // file stores that row last.
    EXPECT_EQ(large.alpha[0], 128);        // the top row
    EXPECT_EQ(large.alpha[31 * 32], 255); // the bottom row
    EXPECT_EQ(icon->Data(), ico);

    const std::string text = WriteComponent(&form);
    // The digits are the icon header, 0000 0100 0200, followed by the width and height of the
    // first entry, 10 10.
    EXPECT_NE(text.find("  Icon.Data = {\n    0000010002001010"), std::string::npos) << text;
    TForm again(nullptr);
    ReadComponent(&again, text, "again.vfm");
    EXPECT_EQ(again.Icon()->Data(), ico);
    EXPECT_EQ(WriteComponent(&again), text);

    // Nothing is written while the icon is empty; clearing it clears what is written.
    TForm plain(nullptr);
    EXPECT_EQ(WriteComponent(&plain).find("Icon.Data"), std::string::npos);
    again.Icon()->SetData({});
    EXPECT_EQ(WriteComponent(&again).find("Icon.Data"), std::string::npos);
}

TEST(FormIcon, ALyingIconIsRefusedWithFileAndLineAndTheIconKeepsWhatItHad) {
    auto desktop = CreateHeadlessDesktop();
    const TBytes ico = twoImageIcon();
    TBytes lying = ico;
    // Skips the 6-byte header, the first 16-byte entry and 8 bytes of the second, reaching the low
    // bytes of its size. Its two high bytes are already zero, so the claim becomes 65535.
    lying[6 + 16 + 8] = 0xFF; // the second image claims more bytes than there are
    lying[6 + 16 + 9] = 0xFF;
    // Room for the header and 14 more bytes, while two directory entries need 32.
    TBytes cut(ico.begin(), ico.begin() + 20);
    TBytes notIcon = ico;
    notIcon[2] = 2; // a cursor's header
    const struct {
        TBytes data;
        const char* message;
    } cases[] = {
        {lying, "Icon is not valid: image 1 claims 65535"},
        {cut, "Icon is not valid: the directory of 2 images is cut short"},
        {notIcon, "Icon is not valid: it does not begin with an icon header"},
    };
    for (const auto& c : cases) {
        TForm form(nullptr);
        try {
            ReadComponent(&form, iconForm(c.data), "lies.vfm");
            ADD_FAILURE() << c.message;
        } catch (const EReadError& e) {
            const std::string prefix = "lies.vfm:2: Error reading Form1.Icon.Data: ";
            EXPECT_EQ(e.Message().rfind(prefix, 0), 0u) << e.Message();
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
        }
    }
    TIcon icon;
    icon.SetData(ico);
    // Called directly, SetData throws EInvalidGraphic; through the reader the same fault arrives
    // as an EReadError with file and line. The old data and both images must survive the failure.
    EXPECT_THROW(icon.SetData(lying), EInvalidGraphic);
    EXPECT_EQ(icon.Data(), ico);
    EXPECT_EQ(icon.ImageCount(), 2);
}

TEST(FormIcon, EveryImageOfTheIconCountsAgainstThePictureBudget) {
    auto desktop = CreateHeadlessDesktop();
    TReadOptions options;
    // 256 + 1024 - 1 = 1279. Either image would fit alone, so the read fails only because both are
    // counted; one pixel more lets it pass.
    options.MaxPicturePixels = 16 * 16 + 32 * 32 - 1;
    TForm form(nullptr);
    try {
        ReadComponent(&form, iconForm(twoImageIcon()), "budget.vfm", options);
        ADD_FAILURE();
    } catch (const EReadError& e) {
        EXPECT_NE(e.Message().find("pictures in this file need more than 1279 pixels"), std::string::npos) << e.Message();
    }
    options.MaxPicturePixels = 16 * 16 + 32 * 32;
    ReadComponent(&form, iconForm(twoImageIcon()), "budget.vfm", options);
    EXPECT_EQ(form.Icon()->ImageCount(), 2);
}

TEST(FormIcon, APictureOfAnIconShowsItsLargestImage) {
    const TBytes ico = twoImageIcon();
    // A picture's data starts with its graphic's class name, preceded by the length of that name,
    // 5 for TIcon. The icon file follows unchanged.
    TBytes data{5, 'T', 'I', 'c', 'o', 'n'};
    data.insert(data.end(), ico.begin(), ico.end());
    TPicture picture;
    picture.SetData(data);
    EXPECT_EQ(picture.GraphicClassName(), "TIcon");
    EXPECT_EQ(picture.Width(), 32);
    EXPECT_EQ(picture.Data(), data);
}

TEST(FormIcon, DrawingBlendsByTheMaskAndTheAlpha) {
    TIcon icon;
    icon.SetData(twoImageIcon());
    Surface target(40, 40, 0xFFFFFF);
    icon.Draw(target, 2, 2, icon.ImageNearest(16));
    // The icon is drawn at 2, 2, so this is its column 3, the last masked one; the next check
    // takes column 4, the first visible one.
    EXPECT_EQ(target.At(2 + 3, 2 + 5), 0xFFFFFFu); // masked: the background stays
    EXPECT_EQ(target.At(2 + 4, 2 + 5), kSmallColour);
    Surface large(32, 32, 0xFFFFFF);
    icon.Draw(large, 0, 0, icon.LargestImage());
    EXPECT_EQ(large.At(0, 31), kLargeColour);
    // Half opaque over white: each channel halfway.
    EXPECT_EQ(large.At(0, 0), static_cast<Pixel>(0x97CFA7));
    // Drawn partly outside the target, it is clipped.
    icon.Draw(large, 20, -20, 1);
    // With the icon at 20, -20 this pixel shows its column 11 and row 20, in the opaque half. The
    // earlier drawing had left a blended colour here, so the full colour proves that the visible
    // part was drawn.
    EXPECT_EQ(large.At(31, 0), kLargeColour);
}

// The caption shows the form's icon (else the application's, else the generic one) as the
// system menu's icon: the 16-pixel image, its masked columns showing the caption through.
TEST(FormIcon, TheCaptionShowsTheFormsIconElseTheApplications) {
    auto desktop = CreateHeadlessDesktop();
    TApplication app;
    auto iconPixels = [&](TForm& form) {
        // Pending messages are handled and the screen is drawn before its pixels are counted, so a
        // changed icon shows up in the next count.
        desktop->ProcessMessages();
        desktop->Screenshot();
        const TRect r = form.BoundsRect();
        int count = 0;
        for (int y = r.Top; y < r.Top + 24; ++y)
            for (int x = r.Left; x < r.Left + 30; ++x)
                if ((desktop->Screen().At(x, y) & 0xFFFFFF) == kSmallColour) ++count;
        return count;
    };
    auto* form = new TForm(&app);
    ReadComponent(form, iconForm(twoImageIcon()), "icon.vfm");
    form->SetBounds(40, 40, 200, 120);
    form->Show();
    // Four of the 16 columns are masked, which leaves 12 * 16 = 192 pixels of the icon's colour.
    EXPECT_EQ(iconPixels(*form), 12 * 16);
    auto* plain = new TForm(&app);
    // Placed clear of the first form, which ends at 240, so neither count can pick up the other's
    // icon.
    plain->SetBounds(300, 40, 200, 120);
    plain->Show();
    EXPECT_EQ(iconPixels(*plain), 0);
    app.Icon()->SetData(twoImageIcon());
    EXPECT_EQ(iconPixels(*plain), 12 * 16);
    // Without either the generic icon comes back.
    form->Icon()->SetData({});
    // The form's own icon was cleared just before; clearing this one as well leaves nothing of the
    // test colour to count.
    app.Icon()->SetData({});
    EXPECT_EQ(iconPixels(*form), 0);
}

} // namespace
} // namespace vb
