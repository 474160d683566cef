// What one read of a form file may claim: the pixels of its pictures and of its windows, run-length
// bombs, the writer's size limit, and the files and line ends the reader takes.
#include "platform/forms/Form.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/ImageListStream.h"
#include "platform/gdi/Bitmap.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/menus/ImageList.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace vb::test {
namespace {

// Pictures as the bar settings hold them: made on first use, written as Name.Data.
class TBudgetPictures : public TComponent {
    VB_CLASS(TBudgetPictures, TComponent)
public:
    using TComponent::TComponent;
    TBitmap* First() { return picture(first_); }
    TBitmap* Second() { return picture(second_); }
    TBitmap* Third() { return picture(third_); }
    void SetFirst(TBitmap* Value) { First()->Assign(Value); }
    void SetSecond(TBitmap* Value) { Second()->Assign(Value); }
    void SetThird(TBitmap* Value) { Third()->Assign(Value); }

private:
    static TBitmap* picture(std::unique_ptr<TBitmap>& p) {
        if (!p) p = std::make_unique<TBitmap>();
        return p.get();
    }
    std::unique_ptr<TBitmap> first_, second_, third_;
};

void registerBudgetClasses() {
    static const bool registered = [] {
        RegisterClass<TBudgetPictures, TComponent>()
            .Object("First", &TBudgetPictures::First, &TBudgetPictures::SetFirst)
            .Object("Second", &TBudgetPictures::Second, &TBudgetPictures::SetSecond)
            .Object("Third", &TBudgetPictures::Third, &TBudgetPictures::SetThird);
        return true;
    }();
    (void)registered;
}

std::string hex(const TBytes& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

void put32(TBytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// An 8-bit run-length bitmap of the given size whose data is only "end of bitmap".
TBytes rleBomb(std::uint32_t width, std::uint32_t height) {
    TBytes b(14 + 40 + 8, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 10, 14 + 40 + 8);
    put32(b, 14, 40);
    put32(b, 18, width);
    put32(b, 22, height);
    b[26] = 1;  // planes
    b[28] = 8;  // bits per pixel
    b[30] = 1;  // BI_RLE8
    b[46] = 2;  // colours used
    b.insert(b.end(), {0, 1});
    return b;
}

TBytes picture(int w, int h, TPixelFormat format = pf24bit) {
    TBitmap b(w, h);
    b.SetPixelFormat(format);
    return b.SaveToBytes();
}

std::string readError(const std::string& text, const TReadOptions& options = {}) {
    registerBudgetClasses();
    try {
        std::unique_ptr<TComponent> root(ReadComponentFromText(text, "budget.vfm", nullptr, options));
    } catch (const EReadError& e) {
        return e.Message();
    }
    return "read";
}

TEST(ReadBudget, RunLengthBombsAreRefusedBeforeTheirPixelsAreAllocated) {
    // 496 bytes of form file that used to take a gigabyte: one 16384 x 16384 picture.
    const std::string text = "object P: TBudgetPictures\n  First.Data = {" + hex(rleBomb(16384, 16384)) + "}\nend\n";
    EXPECT_EQ(readError(text), "budget.vfm:2: Error reading P.First.Data: Bitmap image is not valid: 2 bytes of "
                               "run-length data at offset 62 cannot cover 16384 x 16384 pixels");
}

TEST(ReadBudget, PicturesOfOneFileShareOneBudget) {
    const std::string text = "object P: TBudgetPictures\n"
                             "  First.Data = {" + hex(picture(100, 100)) + "}\n"
                             "  Second.Data = {" + hex(picture(100, 100)) + "}\n"
                             "  Third.Data = {" + hex(picture(100, 100)) + "}\n"
                             "end\n";
    EXPECT_EQ(readError(text), "read"); // the default budget is far away
    TReadOptions tight;
    tight.MaxPicturePixels = 25000;
    EXPECT_EQ(readError(text, tight),
              "budget.vfm:4: Error reading P.Third.Data: pictures in this file need more than 25000 pixels");
    tight.MaxPicturePixels = 30000;
    EXPECT_EQ(readError(text, tight), "read");
}

TEST(ReadBudget, AnImageListCannotClaimMoreThanTheBudget) {
    // 4,096 images of 256 x 256 claimed in a header: refused before either bitmap is decoded.
    TBytes data = {'V', 'B', 'I', 'L', 1, 0, 0, 0};
    data.resize(8 + 16, 0);
    put32(data, 8, 256);
    put32(data, 12, 256);
    put32(data, 16, 4096);
    put32(data, 20, 16);
    const std::string text = "object Images1: TImageList\n  Bitmap = {" + hex(data) + "}\nend\n";
    EXPECT_EQ(readError(text), "budget.vfm:2: Error reading Images1.Bitmap: pictures in this file need more than "
                               "67108864 pixels");
}

TEST(ReadBudget, WindowsOfOneFileShareOneBudget) {
    auto form = [](int side, int count) {
        std::string text = "object Form1: TForm\n  ClientWidth = 100\n  ClientHeight = 100\n";
        for (int i = 0; i < count; ++i)
            text += "  object Panel" + std::to_string(i) + ": TWinControl\n    Width = " + std::to_string(side) +
                    "\n    Height = " + std::to_string(side) + "\n  end\n";
        return text + "end\n";
    };
    EXPECT_EQ(readError(form(1000, 10)), "read");
    // 40 controls of 16384 x 16384 (11 GB of windows): each side counts up to 8192, and with the
    // form's own window the first control goes over.
    EXPECT_EQ(readError(form(16384, 40)), "budget.vfm:4: windows in this file need more than 67108864 pixels");
    EXPECT_EQ(readError(form(6000, 2)), "budget.vfm:8: windows in this file need more than 67108864 pixels");
    TReadOptions roomy;
    roomy.MaxWindowPixels = std::int64_t{1} << 40;
    EXPECT_EQ(readError(form(16384, 2), roomy), "read");
}

TEST(ReadBudget, APictureWithNoPixelsAlongOneSideRoundTrips) {
    registerBudgetClasses();
    TBudgetPictures source(nullptr);
    source.SetName("P");
    source.First()->SetSize(0, 100);
    const std::string text = WriteComponent(&source);
    EXPECT_NE(text.find("First.Data"), std::string::npos) << text;
    TBudgetPictures back(nullptr);
    ReadComponent(&back, text, "empty.vfm");
    EXPECT_EQ(back.First()->Width(), 0);
    EXPECT_EQ(back.First()->Height(), 100);
    EXPECT_EQ(WriteComponent(&back), text);
    // 0 x 0 is no picture at all and writes nothing.
    source.First()->SetSize(0, 0);
    EXPECT_EQ(WriteComponent(&source), "object P: TBudgetPictures\nend\n");
}

TEST(ReadBudget, TheLargestAllowedPictureIsWrittenAndReadBack) {
    // 8192 x 8192 at one bit a pixel: the whole pixel budget, in 18 MB of text.
    registerBudgetClasses();
    TBudgetPictures source(nullptr);
    source.SetName("P");
    TBitmap* big = source.First();
    big->SetSize(8192, 8192);
    big->Pixels().At(0, 0) = 0;
    big->Pixels().At(8191, 0) = 0xFFFFFF;
    big->SetPixelFormat(pf1bit);
    const std::string text = WriteComponent(&source);
    TBudgetPictures back(nullptr);
    ReadComponent(&back, text, "largest.vfm");
    EXPECT_EQ(back.First()->Width(), 8192);
    EXPECT_EQ(back.First()->Height(), 8192);
    EXPECT_EQ(back.First()->Pixels().At(8191, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(back.First()->Pixels().At(0, 0) & 0xFFFFFF, 0u);
    // One more picture of any size is over the budget.
    back.Second()->SetSize(1, 1);
    EXPECT_NE(readError(WriteComponent(&back)).find("budget.vfm:"), std::string::npos);
}

TEST(ReadBudget, TheWriterRefusesATextTheReaderWouldNotTake) {
    // 8 Mi pixels fit the pixel budget, but 32 bits each are 32 MB, 71 MB of text.
    registerBudgetClasses();
    TBudgetPictures source(nullptr);
    source.SetName("P");
    source.First()->SetSize(4096, 2048);
    source.First()->SetPixelFormat(pf32bit);
    try {
        WriteComponent(&source);
        FAIL();
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.Message().rfind("The form text would be ", 0), 0u) << e.Message();
        EXPECT_NE(e.Message().find("more than the 67108864 bytes that a form file may have"), std::string::npos);
    }
}

TEST(ReadBudget, OnlyRegularFilesAreRead) {
    const auto dir = std::filesystem::temp_directory_path() / ("vb-budget-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string fifo = (dir / "form.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {fifo, "Cannot open file \"" + fifo + "\". It is not a regular file but a FIFO"},
        {dir.string(), "Cannot open file \"" + dir.string() + "\". It is a directory"},
        {"/dev/null", "Cannot open file \"/dev/null\". It is not a regular file but a device"},
        {(dir / "missing.vfm").string(), "Cannot open file \"" + (dir / "missing.vfm").string() + "\". No such file or directory"},
    };
    for (const Case& c : cases) {
        try {
            ReadFileText(c.path); // a FIFO without a writer must not block
            ADD_FAILURE() << c.path;
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_THROW(LoadImageFile(c.path), EFOpenError) << c.path;
    }
    std::filesystem::remove_all(dir);
}

TEST(ReadBudget, EveryKindOfLineEndCounts) {
    registerBudgetClasses();
    for (const char* end : {"\n", "\r\n", "\r"}) {
        const std::string e = end;
        const std::string text = "object P: TBudgetPictures" + e + "  // a comment" + e + "  Tag = 1" + e +
                                 "  First.Data = {" + e + "    424D" + e + "    00}" + e + "  Nothing = 2" + e + "end" + e;
        EXPECT_EQ(readError(text).substr(0, 14), "budget.vfm:4: ") << readError(text); // the cut-short picture
        const std::string later = "object P: TBudgetPictures" + e + "  Tag = 1" + e + e + "  Nothing = 2" + e + "end" + e;
        EXPECT_EQ(readError(later), "budget.vfm:4: Property Nothing does not exist") << static_cast<int>(end[0]);
        // An object without a name at the end of a line.
        EXPECT_EQ(readError("object TBudgetPictures" + e + "  Tag = 1" + e + "end" + e), "read");
    }
}

} // namespace
} // namespace vb::test
