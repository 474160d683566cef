// Running out of memory at any allocation of a read, or while a form is torn down, ends in an
// exception the caller can catch, never in std::terminate: clean-up paths do not allocate, or
// survive failing to. This program replaces the global operator new so that allocations fail on
// demand: the Nth one alone, or the Nth and every one after it.
#include "components/Velbrant.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormText.h"
#include "platform/forms/FormWriter.h"
#include "platform/gdi/Bitmap.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/Surface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// Allocations are counted while armed; the one numbered failAt fails, and with failAfter every
// later one too.
thread_local bool armed = false;
thread_local long counted = 0;
thread_local long failAt = -1;
thread_local bool failAfter = false;
thread_local long failed = 0;
thread_local std::size_t largest = 0; // the largest allocation while armed

bool shouldFail(std::size_t size) {
    if (!armed) return false;
    if (size > largest) largest = size;
    const long n = counted++;
    if (n == failAt || (failAfter && n > failAt)) {
        ++failed;
        return true;
    }
    return false;
}

void* allocate(std::size_t size) {
    if (shouldFail(size)) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    if (shouldFail(size)) throw std::bad_alloc();
    const auto a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try { return allocate(size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try { return allocate(size); } catch (...) { return nullptr; }
}
void* operator new(std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace vb::test {
namespace {

// Arms the failure for its lifetime.
struct FailingAllocations {
    FailingAllocations(long at, bool after) {
        counted = 0;
        failAt = at;
        failAfter = after;
        failed = 0;
        largest = 0;
        armed = true;
    }
    ~FailingAllocations() { armed = false; }
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
};

std::string hex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// A form with what a real one has: a main menu, a bar popup with a picture, controls, references
// resolved after the read and an image list.
std::string formText() {
    Surface picture(6, 9);
    picture.Fill(0x336699);
    std::vector<std::uint8_t> bmp = EncodeBmp(picture, 24);
    std::vector<std::uint8_t> data(4, 0);
    const auto size = static_cast<std::uint32_t>(bmp.size());
    for (int i = 0; i < 4; ++i) data[i] = static_cast<std::uint8_t>(size >> (8 * i));
    data.insert(data.end(), bmp.begin(), bmp.end());
    return "object Form1: TForm\n"
           "  Caption = 'Out of memory'\n"
           "  ClientWidth = 200\n"
           "  ClientHeight = 120\n"
           "  Menu = MainMenu1\n"
           "  PopupMenu = Bar1\n"
           "  object Button1: TButton\n"
           "    Left = 8\n"
           "    Top = 8\n"
           "    Width = 75\n"
           "    Height = 25\n"
           "    Caption = 'Press'\n"
           "    PopupMenu = Bar1\n"
           "  end\n"
           "  object MainMenu1: TMainMenu\n"
           "    object mnuFile: TMenuItem\n"
           "      Caption = '&File'\n"
           "      object mnuOpen: TMenuItem\n"
           "        Caption = '&Open'\n"
           "        ShortCut = 16463\n"
           "      end\n"
           "      object mnuQuit: TMenuItem\n"
           "        Caption = 'Quit'\n"
           "      end\n"
           "    end\n"
           "  end\n"
           "  object Bar1: TKvBarPopupMenu\n"
           "    Bar.BarCaption.Caption = 'Bar'\n"
           "    Bar.BarPicture.Picture.Data = {" +
           hex(data) +
           "}\n"
           "    object mnuCut: TMenuItem\n"
           "      Caption = 'Cut'\n"
           "    end\n"
           "    object mnuLine: TMenuItem\n"
           "      Caption = '-'\n"
           "    end\n"
           "  end\n"
           "end\n";
}

// Every way a read can end when one allocation, or every one from some point on, fails: it is
// read, or it raises an exception. A read error names the file and the line.
TEST(OutOfMemory, ReadingEndsInAnExceptionWhereverMemoryRunsOut) {
    RegisterVelbrantClasses();
    auto desktop = CreateHeadlessDesktop();
    const std::string text = formText();
    // Once without failures, to know how many allocations a whole read makes.
    long total = 0;
    {
        FailingAllocations none(-1, false);
        delete ReadComponentFromText(text, "oom.vfm", nullptr);
        total = counted;
    }
    ASSERT_GT(total, 100);
    for (const bool after : {false, true}) {
        for (long at = 0; at < total; ++at) {
            SCOPED_TRACE("allocation " + std::to_string(at) + (after ? " and all after it" : " alone"));
            bool read = false;
            std::string message;
            {
                FailingAllocations failing(at, after);
                try {
                    delete ReadComponentFromText(text, "oom.vfm", nullptr);
                    read = true;
                } catch (const EReadError& e) {
                    if (!after) message = e.Message();
                } catch (const std::bad_alloc&) {
                    if (!after) message = "bad_alloc";
                }
            }
            // One failed allocation leaves room for the message: it names the file and line.
            if (!after && !read) {
                EXPECT_EQ(message.rfind("oom.vfm:", 0), 0u) << message;
            }
        }
    }
}

// A shown form with a main menu torn down while allocations fail, from any one of them on.
TEST(OutOfMemory, AFormIsDestroyedWhateverFailsToBeAllocated) {
    RegisterVelbrantClasses();
    auto desktop = CreateHeadlessDesktop();
    const std::string text = formText();
    auto tearDown = [&](long at, bool after) {
        std::unique_ptr<TComponent> form(ReadComponentFromText(text, "oom.vfm", nullptr));
        auto* shown = dynamic_cast<TForm*>(form.get());
        if (!shown) throw std::logic_error("the form is not a TForm");
        shown->Show();
        desktop->ProcessMessages();
        long made = 0;
        {
            FailingAllocations failing(at, after);
            form.reset();
            made = counted;
        }
        desktop->ProcessMessages();
        return std::pair{made, desktop->TopLevelWindows().size()};
    };
    const auto [total, windows] = tearDown(-1, false);
    ASSERT_GT(total, 0);
    for (long at = 0; at <= total; ++at)
        for (const bool after : {false, true}) {
            SCOPED_TRACE("allocation " + std::to_string(at) + (after ? " and all after it" : " alone"));
            EXPECT_EQ(tearDown(at, after).second, windows) << "a window outlived its control";
        }
}

// A text over the limit is refused as it passes it, before it is built whole: no allocation
// comes near the text's size (a 32 MB picture is 71 MB of text).
TEST(OutOfMemory, ATextOverTheLimitIsRefusedBeforeItIsBuilt) {
    RegisterVelbrantClasses();
    auto desktop = CreateHeadlessDesktop();
    TKvBarPopupMenu menu(nullptr);
    menu.SetName("Bar1");
    TBitmap* picture = menu.Bar()->BarPicture()->Picture();
    picture->SetSize(4096, 2048);
    picture->SetPixelFormat(pf32bit);
    std::size_t peak = 0;
    {
        FailingAllocations counting(-1, false);
        EXPECT_THROW(WriteComponent(&menu), EWriteError);
        peak = largest;
    }
    EXPECT_LT(peak, std::size_t{48} << 20);
}

} // namespace
} // namespace vb::test
