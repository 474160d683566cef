// Face matching, substitutes, synthetic styles, metrics and bad font files.
#include "TextFixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <limits>
#include <vector>

namespace vb::test {
namespace {

struct SubstituteCase {
    const char* Requested;
    const char* Family;
};

// The last two rows show that letter case and surrounding spaces do not matter when a face name is
// looked up. The test needs the listed families on the machine, since each font must come from a
// file that exists.
TEST(FontMatch, ClassicFacesGetTheirDebianSubstitutes) {
    const SubstituteCase cases[] = {
        {"Tahoma", "Tahoma"},
        {"MS Sans Serif", "MS Sans Serif"},
        {"Arial", "Liberation Sans"},
        {"Helvetica", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"tahoma", "Tahoma"},
        {"  Arial ", "Liberation Sans"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Requested);
        FontPtr f = MakeFont(c.Requested, -11);
        EXPECT_EQ(f->FamilyName(), c.Family);
        EXPECT_TRUE(std::filesystem::exists(f->FilePath())) << f->FilePath();
        Surface s = Render(*f, {2, 2}, "Menu");
        EXPECT_GT(InkCount(s), 10);
    }
}

TEST(FontMatch, UnknownAndEmptyNamesStillGiveAFace) {
    FontPtr unknown = MakeFont("No Such Face At All", -12);
    EXPECT_FALSE(unknown->FamilyName().empty());
    EXPECT_GT(InkCount(Render(*unknown, {2, 2}, "Text")), 10);
    FontPtr empty = MakeFont("", -12);
    // An empty name selects the default face by name, while an unknown name above only has to give
    // some usable face.
    EXPECT_EQ(empty->FamilyName(), kDefaultFaceName);
}

TEST(FontMatch, FixedPitchRequestsGetAFixedPitchFace) {
    FontRequest r;
    r.FaceName = "No Such Typewriter";
    r.Height = -12;
    // 1 is FIXED_PITCH in the Windows API. The name matches no face, so the pitch is what has to
    // steer the choice.
    r.PitchAndFamily = 1;
    FontPtr f = MakeFont(r);
    EXPECT_TRUE(f->Metrics().FixedPitch) << f->FamilyName();
    // In a fixed-pitch face the narrow and the wide letters advance equally, so this checks the
    // real advances and not just the reported flag.
    EXPECT_EQ(TextWidth(*f, "iiii"), TextWidth(*f, "MMMM"));
    EXPECT_TRUE(MakeFont("Courier New", -12)->Metrics().FixedPitch);
    EXPECT_FALSE(MakeFont("Arial", -12)->Metrics().FixedPitch);
}

// Bytes that are not valid UTF-8 are dropped before the name is looked up. A lone lead byte at the
// end goes, a stray byte in the middle goes and leaves "Arial", which is then substituted, and a
// complete two-byte character stays. When nothing is left, the default face is used.
TEST(FontMatch, FaceNamesCutInsideACharacterKeepTheWholeOnes) {
    EXPECT_EQ(FontEngine::SubstituteFamily("Caf\xC3"), "Caf");
    EXPECT_EQ(FontEngine::SubstituteFamily("Ar\xFFial"), "Liberation Sans");
    EXPECT_EQ(FontEngine::SubstituteFamily("Caf\xC3\xA9"), "Caf\xC3\xA9");
    EXPECT_EQ(FontEngine::SubstituteFamily("\xC3"), kDefaultFaceName);
    EXPECT_GT(InkCount(Render(*MakeFont("Nom coup\xC3", -12), {2, 2}, "Text")), 10);
}

// Compares pointers, not contents: equal requests must return the same object. Escapement is part
// of what makes requests equal, so a turned font is a separate one.
TEST(FontMatch, EqualRequestsShareOneFont) {
    FontPtr a = MakeFont("Tahoma", -11);
    FontPtr b = MakeFont("Tahoma", -11);
    FontPtr rotated = MakeFont("Tahoma", -11, 900);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a.get(), rotated.get());
    EXPECT_EQ(rotated->Escapement(), 900);
}

// Bold and italic differ from regular, whether the face has those variants or they are made up.
TEST(FontMatch, BoldAndItalicVariantsDifferFromRegular) {
    for (const char* face : {"Tahoma", "MS Sans Serif", "Arial", "Times New Roman"}) {
        SCOPED_TRACE(face);
        const std::string text = "Hamburgefonts";
        Surface regular = Render(*MakeFont(face, -13), {2, 2}, text);
        Surface bold = Render(*MakeFont(face, -13, 0, kFontWeightBold), {2, 2}, text);
        Surface italic = Render(*MakeFont(face, -13, 0, kFontWeightNormal, true), {2, 2}, text);
        EXPECT_FALSE(regular == bold);
        EXPECT_FALSE(regular == italic);
        // Bold needs more than a tenth more ink, in whole numbers: 200 regular pixels require at
        // least 221 bold ones.
        EXPECT_GT(InkCount(bold), InkCount(regular) * 11 / 10);
    }
}

// The faces differ in what they bring along. The MS Sans Serif look-alike has no bold, Tahoma has
// a bold but no italic, and the substitute for Arial has both, so only the missing styles are made
// up.
TEST(FontMatch, SyntheticStylesOnlyWhereTheFaceLacksThem) {
    EXPECT_TRUE(MakeFont("MS Sans Serif", -11, 0, kFontWeightBold)->SyntheticBold());
    EXPECT_FALSE(MakeFont("Tahoma", -11, 0, kFontWeightBold)->SyntheticBold());
    EXPECT_TRUE(MakeFont("Tahoma", -11, 0, kFontWeightNormal, true)->SyntheticItalic());
    FontPtr sansBold = MakeFont("Arial", -13, 0, kFontWeightBold);
    EXPECT_FALSE(sansBold->SyntheticBold());
    EXPECT_EQ(sansBold->StyleName(), "Bold");
    // A bold face whose hinting makes it look regular at a size is emboldened there.
    EXPECT_GT(InkCount(Render(*MakeFont("Arial", -11, 0, kFontWeightBold), {2, 2}, "Hnoe")),
              InkCount(Render(*MakeFont("Arial", -11), {2, 2}, "Hnoe")) * 6 / 5);
    FontPtr sansItalic = MakeFont("Arial", -11, 0, kFontWeightNormal, true);
    EXPECT_FALSE(sansItalic->SyntheticItalic());
    // The metrics report the weight that was asked for, here 600, and a weight of 0 counts as
    // normal.
    EXPECT_EQ(MakeFont("Arial", -11, 0, 600)->Metrics().Weight, 600);
    EXPECT_EQ(MakeFont("Arial", -11, 0, 0)->Metrics().Weight, kFontWeightNormal);
}

// A negative height asks for the em size and a positive one for the whole cell, ascent plus
// descent. With size 12, -12 gives an em of 12 pixels and an internal leading of Height - 12,
// while the request for 16 gives a cell exactly 16 high.
TEST(FontMetrics, HeightsFollowTheClassicSignConvention) {
    for (const char* face : {"Tahoma", "Arial", "Times New Roman", "Courier New", "DejaVu Sans"}) {
        for (std::int32_t size = 6; size <= 40; size += 3) {
            SCOPED_TRACE(std::string(face) + " " + std::to_string(size));
            FontPtr byEm = MakeFont(face, -size);
            const FontMetrics& m = byEm->Metrics();
            EXPECT_EQ(byEm->EmPixels(), size);
            EXPECT_EQ(m.Height, m.Ascent + m.Descent);
            EXPECT_EQ(m.InternalLeading, m.Height - size);
            EXPECT_GE(m.InternalLeading, 0);
            EXPECT_GT(m.AveCharWidth, 0);
            EXPECT_GE(m.MaxCharWidth, m.AveCharWidth);
            // With whole pixels this means at or below the baseline; the next check keeps the
            // underline inside the cell, so that it is not cut off.
            EXPECT_GT(m.UnderlineTop, m.Ascent - 1);
            EXPECT_LE(m.UnderlineTop + m.UnderlineThickness, m.Height);
            EXPECT_LT(m.StrikeOutTop, m.Ascent);

            FontPtr byCell = MakeFont(face, size + 4);
            EXPECT_EQ(byCell->Metrics().Height, size + 4);
            EXPECT_EQ(byCell->Metrics().Height, byCell->Metrics().Ascent + byCell->Metrics().Descent);
        }
    }
    // A height of 0 means no preference and gives the default em size.
    EXPECT_EQ(MakeFont("Tahoma", 0)->EmPixels(), kDefaultEmPixels);
}

TEST(FontMetrics, BitmapFacePicksTheStrikeThatFits) {
    // The MS Sans Serif look-alike has strikes only; like a raster font it never scales them.
    FontPtr small = MakeFont("MS Sans Serif", -11);
    // 4 pixels is less than any strike offers, so the smallest is used; 100 gets a larger strike,
    // but one whose em does not exceed the request.
    FontPtr tiny = MakeFont("MS Sans Serif", -4);
    FontPtr large = MakeFont("MS Sans Serif", -100);
    EXPECT_EQ(small->Metrics().Height, small->Metrics().Ascent + small->Metrics().Descent);
    EXPECT_LE(small->EmPixels(), 11);
    EXPECT_EQ(tiny->Metrics().Height, small->Metrics().Height);  // the smallest strike
    EXPECT_GT(large->Metrics().Height, small->Metrics().Height);
    EXPECT_LE(large->EmPixels(), 100);
}

// The smallest 32-bit integer has no positive counterpart, so a height that is simply negated
// would overflow. Such requests must end in an em between 1 and kMaxEmPixels, and measuring must
// not give a negative width.
TEST(FontMetrics, AbsurdSizesAreClampedNotFatal) {
    const std::int32_t heights[] = {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                                    -1, 1};
    for (std::int32_t h : heights) {
        SCOPED_TRACE(h);
        FontRequest r;
        r.FaceName = "Arial";
        r.Height = h;
        // The width takes the same extreme values, so both directions of scaling are tested at
        // once.
        r.Width = h;
        FontPtr f = MakeFont(r);
        EXPECT_GE(f->EmPixels(), 1);
        EXPECT_LE(f->EmPixels(), kMaxEmPixels);
        EXPECT_GT(f->Metrics().Height, 0);
        TSize e = TextExtent(*f, "W");
        EXPECT_GE(e.cx, 0);
    }
    FontRequest wide;
    wide.FaceName = "Arial";
    wide.Height = -12;
    wide.Width = 12;
    // An average character width of 12 at an em of 12 pixels is wider than the face's own, so the
    // text is stretched sideways.
    EXPECT_GT(TextWidth(*MakeFont(wide), "nnnn"), TextWidth(*MakeFont("Arial", -12), "nnnn"));
}

// Angles are tenths of a degree and are brought into the range 0 to 3599. Negative ones wrap
// upwards: -900 + 3600 = 2700 and -1 becomes 3599. A full turn gives 0, and 4500 - 3600 = 900.
TEST(FontMetrics, EscapementIsBroughtIntoOneTurn) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, 0}, {900, 900}, {-900, 2700}, {3600, 0}, {4500, 900}, {-3600, 0}, {-1, 3599},
        {std::numeric_limits<std::int32_t>::min(), NormalizeEscapement(std::numeric_limits<std::int32_t>::min())},
    };
    for (auto [in, out] : cases) EXPECT_EQ(NormalizeEscapement(in), out) << in;
    EXPECT_GE(NormalizeEscapement(std::numeric_limits<std::int32_t>::min()), 0);
    EXPECT_LT(NormalizeEscapement(std::numeric_limits<std::int32_t>::max()), 3600);
}

// Gives each test an empty folder for its font files and removes it afterwards. The process id in
// the name keeps test programs that run at the same time out of each other's folders.
class BadFontFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("vb_text_bad_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::string path = (dir_ / name).string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is handed out and the file is read.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // A file that can't be opened gives an empty vector and no error.
    static std::vector<std::uint8_t> Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::filesystem::path dir_;
};

TEST_F(BadFontFiles, RaiseACatchableErrorNamingTheFile) {
    FontPtr before = MakeFont("Arial", -12);
    const std::vector<std::uint8_t> real = Slurp(before->FilePath());
    // Stops the test if the real font could not be read, because the slices of 64 and 12 bytes
    // below need that many bytes.
    ASSERT_GT(real.size(), 1000u);

    std::vector<std::uint8_t> garbage(4096);
    // A fixed pattern rather than random bytes, so that a failure can be repeated: it starts with
    // 13, then 252, the low byte of 7932.
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>(i * 7919 + 13);
    std::vector<std::uint8_t> truncated(real.begin(), real.begin() + 64);
    std::vector<std::uint8_t> headerOnly(real.begin(), real.begin() + 12);

    const std::pair<std::string, std::vector<std::uint8_t>> files[] = {
        {"garbage.ttf", garbage}, {"truncated.ttf", truncated}, {"header.ttf", headerOnly}, {"empty.ttf", {}}};
    FontEngine engine;
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        std::string path = Write(name, bytes);
        try {
            engine.AddFontFile(path);
            // Reached only when no error was raised. It records the failure without leaving the
            // test, so the remaining files are still tried.
            ADD_FAILURE() << "no error for " << name;
        } catch (const EFontError& e) {
            EXPECT_NE(e.Message().find(name), std::string::npos) << e.Message();
        }
        EXPECT_THROW(engine.RealizeFile(path, {}), EFontError);
        // Bytes in memory have no path, so the name is passed along with them. All three ways of
        // loading must refuse the same content.
        EXPECT_THROW(engine.RealizeMemory(bytes, {}, name), EFontError);
    }
    EXPECT_THROW(engine.RealizeFile((dir_ / "missing.ttf").string(), {}), EFontError);
    EXPECT_THROW(engine.AddFontFile(dir_.string()), EFontError);  // a folder is not a font file

    // What was loaded before keeps working.
    EXPECT_GT(InkCount(Render(*before, {2, 2}, "Still here")), 10);
}

// A file whose header is sound but whose tables are damaged either raises or draws something;
// it never crashes or reads out of bounds.
TEST_F(BadFontFiles, DamagedTablesNeverCrash) {
    const std::vector<std::uint8_t> real = Slurp(MakeFont("Arial", -12)->FilePath());
    FontEngine engine;
    // Small strides damage nearly every table and large ones only scattered bytes. Starting at 12
    // leaves the 12-byte header at the front of the file intact, so loading gets past the first
    // check of the format.
    for (std::size_t stride : {7u, 13u, 101u, 997u}) {
        for (std::size_t start : {std::size_t{12}, real.size() / 4, real.size() / 2}) {
            SCOPED_TRACE(std::to_string(stride) + " from " + std::to_string(start));
            std::vector<std::uint8_t> bytes = real;
            // This changes every byte it touches: the difference, 30 * b + 17, is odd and so can't
            // be a multiple of 256. A byte of 0 becomes 17.
            for (std::size_t i = start; i < bytes.size(); i += stride) bytes[i] = static_cast<std::uint8_t>(bytes[i] * 31 + 17);
            // Each angle comes with its own style: upright regular, a quarter turn in italic, and
            // 45 degrees in bold. The damaged outlines thus go through different ways of drawing.
            for (std::int32_t esc : {0, 900, 450}) {
                FontRequest r;
                r.Height = -12;
                r.Escapement = esc;
                r.Weight = esc == 450 ? kFontWeightBold : kFontWeightNormal;
                r.Italic = esc == 900;
                // Both drawing and an EFontError are accepted here. An exception of another type
                // would leave the test body and fail the test.
                try {
                    FontPtr f = engine.RealizeMemory(bytes, r, "damaged");
                    Surface s(120, 120, kPaper);
                    DrawText(s, *f, {20, 100}, "Damaged glyph tables \xC3\xA9", {.Color = kInk, .Opaque = true});
                    (void)TextExtent(*f, "Abc");
                } catch (const EFontError&) {
                }
            }
            // Taken from the undamaged file, so here the tables are missing rather than wrong.
            // With start at 12, the first 112 bytes remain.
            std::vector<std::uint8_t> cut(real.begin(), real.begin() + static_cast<std::ptrdiff_t>(start + 100));
            try {
                FontPtr f = engine.RealizeMemory(cut, {}, "cut");
                Surface s(60, 20, kPaper);
                DrawText(s, *f, {0, 0}, "Cut", {.Color = kInk});
            } catch (const EFontError&) {
            }
        }
    }
}

// A Windows 2.0 raster font resource with one strike: characters 'A' and 'B', each a filled box
// of Width x PixHeight pixels, with the ascent given.
std::vector<std::uint8_t> MakeRasterFont(int Ascent, int PixHeight, int Width) {
    constexpr int kFirst = 'A', kLast = 'B', kHeader = 118;
    const int entries = kLast - kFirst + 2; // the characters and the sentinel
    // Rows are padded to whole bytes: a width of 6 takes one byte and a width of 9 takes two.
    const int widthBytes = (Width + 7) / 8;
    const int bitmaps = kHeader + 4 * entries;
    const int glyphBytes = widthBytes * PixHeight;
    // The layout is header, character table, bitmaps, face name. For a 6 x 12 box the table starts
    // at 118, the bitmaps at 118 + 4 * 3 = 130, and the name at 130 + 2 * 12 = 154. The sentinel
    // has a table entry but no bitmap.
    const int face = bitmaps + glyphBytes * (entries - 1);
    // The four bytes after the bitmaps hold the two letters of the name and zeros that end it.
    std::vector<std::uint8_t> f(static_cast<std::size_t>(face + 4), 0);
    // Writes the low byte first, byte by byte, since several fields lie at odd offsets such as 83
    // and 91.
    auto put16 = [&](int at, int v) {
        f[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(v & 0xFF);
        f[static_cast<std::size_t>(at) + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    };
    auto put32 = [&](int at, std::size_t v) {
        for (int i = 0; i < 4; ++i) f[static_cast<std::size_t>(at + i)] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
    };
    put16(0, 0x0200);                      // version
    put32(2, f.size());                    // file size
    put16(68, 10);                         // points
    put16(70, 96);                         // vertical resolution
    put16(72, 96);                         // horizontal resolution
    put16(74, Ascent);
    put16(83, 400);                        // weight
    put16(88, PixHeight);
    f[90] = 0x01;                          // pitch and family
    put16(91, Width);                      // average width
    put16(93, Width);                      // maximum width
    f[95] = kFirst;
    f[96] = kLast;
    put16(99, widthBytes * entries);
    put32(105, static_cast<std::size_t>(face));
    for (int i = 0; i < entries; ++i) {
        put16(kHeader + 4 * i, Width);
        // For the 6 x 12 box, 'A' points to 130 and 'B' to 142, while the sentinel points back to
        // the first bitmap so that its offset stays inside the file.
        put16(kHeader + 4 * i + 2, bitmaps + glyphBytes * (i < entries - 1 ? i : 0));
    }
    // Sets every bit, padding included; the width in the table is what limits the box to its
    // proper columns.
    std::fill(f.begin() + bitmaps, f.begin() + face, std::uint8_t{0xFF});
    f[static_cast<std::size_t>(face)] = 'B';
    f[static_cast<std::size_t>(face) + 1] = 'x';
    return f;
}

// A raster font is used at the height of its strike, and every fallback glyph drawn with it at
// that height too: a strike taller than any font the engine makes is refused, not drawn.
TEST_F(BadFontFiles, RasterStrikesOfAbsurdHeightAreRefused) {
    struct Case {
        int ascent, pixHeight;
        bool loads;
    };
    // The two middle rows sit on either side of the limit: an ascent of kMaxEmPixels still loads
    // although its cell is two pixels higher, and one pixel more is refused. In the last row the
    // offset of 'B', 130 + 15802 = 15932, still fits its 16-bit field, so the file is refused for
    // its height and not for a broken table.
    const Case cases[] = {{10, 12, true}, {kMaxEmPixels, kMaxEmPixels + 2, true}, {kMaxEmPixels + 1, kMaxEmPixels + 3, false},
                          {15000, 15802, false}};
    FontEngine engine;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ascent) + " / " + std::to_string(c.pixHeight));
        const std::vector<std::uint8_t> bytes = MakeRasterFont(c.ascent, c.pixHeight, 6);
        if (!c.loads) {
            EXPECT_THROW(engine.RealizeMemory(bytes, {}, "tall.fnt"), EFontError);
            continue;
        }
        // The request is left at its defaults, so the metrics below can only come from the strike.
        FontPtr font = engine.RealizeMemory(bytes, {}, "box.fnt");
        EXPECT_EQ(font->Metrics().Ascent, c.ascent);
        EXPECT_EQ(font->Metrics().Height, c.pixHeight);
        Surface s(40, 40, kPaper);
        // The tallest accepted strike may not fit this surface, so drawing must also cope with
        // glyphs that run over the edge.
        DrawText(s, *font, {2, 2}, "AB", {.Color = kInk});
    }
}

TEST_F(BadFontFiles, ARealFileLoadsByPathAndFromMemory) {
    FontPtr reference = MakeFont("Arial", -12);
    FontEngine engine;
    FontRequest r;
    r.Height = -12;
    FontPtr byPath = engine.RealizeFile(reference->FilePath(), r);
    EXPECT_EQ(byPath->FamilyName(), "Liberation Sans");
    FontPtr byBytes = engine.RealizeMemory(Slurp(reference->FilePath()), r);
    // The two fonts come from different engines, yet the same file and height must measure the
    // same.
    EXPECT_EQ(TextExtent(*byBytes, "Velbrant"), TextExtent(*reference, "Velbrant"));
    // Needs no check of its own: an exception for this valid file would fail the test.
    engine.AddFontFile(reference->FilePath());
}

// The caller's pointer keeps the font alive on its own. Clearing the cache drops the engine's
// entry, and leaving the block destroys the engine, yet the font must still draw afterwards, so it
// may not depend on anything that ends with the engine.
TEST(FontEngineLifetime, FontsOutliveTheirEngine) {
    FontPtr kept;
    {
        FontEngine engine;
        FontRequest r;
        r.FaceName = "Tahoma";
        r.Height = -11;
        kept = engine.Realize(r);
        EXPECT_EQ(engine.CachedFontCount(), 1u);
        engine.ClearCache();
        EXPECT_EQ(engine.CachedFontCount(), 0u);
    }
    EXPECT_GT(InkCount(Render(*kept, {2, 2}, "After")), 10);
}

} // namespace
} // namespace vb::test
