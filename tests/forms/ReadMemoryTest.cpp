// What reading a text of the largest size takes beside its components is bounded by its size,
// whatever the shape of its lines: a file of nothing but short property lines up to the 64 MiB
// limit reads within an address space of 1 GiB. Each case runs in a child process whose address
// space is limited (setrlimit), so that running out shows as a failed read, not as a test
// machine out of memory; sanitizer builds reserve far more address space of their own and skip.
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/Exceptions.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormText.h"
#include "platform/forms/FormWriter.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define VB_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VB_SANITIZED 1
#endif
#endif

namespace vb::test {
namespace {

constexpr std::size_t kLimitBytes = std::size_t{64} << 20;

// A form whose lines are Line again and again, as many as the limit allows: its own, or with
// Nested those of one object nested in it ("object Unknown1: TUnknown\n", ended at its indent),
// leaving Room bytes under the limit.
[[maybe_unused]] std::string FormOfLines(const std::string& line, const std::string& nested = {}, std::size_t room = 0) {
    const std::string indent = nested.substr(0, nested.find_first_not_of(' '));
    const std::string head = "object Form1: TForm\n" + nested, tail = nested.empty() ? "end\n" : indent + "end\nend\n";
    std::string text;
    text.reserve(kLimitBytes);
    text += head;
    while (text.size() + line.size() + tail.size() + room <= kLimitBytes) text += line;
    text += tail;
    return text;
}

// Runs Work in a child limited to AddressSpace bytes; the message it gives or raises, empty when
// it gives none.
[[maybe_unused]] std::string RunLimited(std::size_t addressSpace, const std::function<std::string()>& work) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        const rlimit limit{addressSpace, addressSpace};
        ::setrlimit(RLIMIT_AS, &limit);
        std::string message;
        try {
            message = work();
        } catch (const Exception& e) {
            message = e.Message();
        } catch (const std::exception& e) {
            message = e.what();
        }
        (void)!::write(pipeFds[1], message.data(), message.size());
        ::_exit(message.empty() ? 0 : 1);
    }
    ::close(pipeFds[1]);
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) message.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) return "the child died (signal " + std::to_string(WTERMSIG(status)) + ")";
    if (WEXITSTATUS(status) != 0 && message.empty()) return "failed without a message";
    return message;
}

// Reads Text in a child limited to AddressSpace bytes; the child's message, empty when it read.
// A lenient read keeps what it skips for writing back and tells each skipped line (counted here).
// With Write the form is written back too, in the same child, and must give at least Text's size
// (the form's own properties come beside its lines).
[[maybe_unused]] std::string ReadLimited(const std::string& text, std::size_t addressSpace, bool lenient = false,
                                         bool linesSkipped = true, bool write = false) {
    return RunLimited(addressSpace, [&]() -> std::string {
        std::unique_ptr<Desktop> desktop = CreateHeadlessDesktop();
        TKeptFormNames kept;
        std::size_t skipped = 0;
        TReadOptions options;
        options.Lenient = lenient;
        options.KeptNames = &kept;
        options.OnSkipped = [&](const TSkippedItem&) { ++skipped; };
        std::unique_ptr<TComponent> form(ReadComponentFromText(text, "lines.vfm", nullptr, options));
        if (lenient && linesSkipped && skipped + 8 < text.size() / 4) return "skipped only " + std::to_string(skipped) + " lines";
        if (write)
            if (const std::size_t written = WriteComponent(form.get(), kept).size(); written < text.size())
                return "wrote " + std::to_string(written) + " bytes of " + std::to_string(text.size());
        return {};
    });
}

TEST(ReadMemory, AFileOfShortPropertyLinesReadsWithinItsBudget) {
#ifdef VB_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#else
    struct Case {
        const char* what;
        std::string line;
    };
    const Case cases[] = {
        {"the shortest line a form reads", "Tag=1\n"},
        {"indented lines as the designer writes them", "  Tag = 1\n"},
        {"short strings", "  Hint='a'\n"},
    };
    for (const Case& c : cases) {
        const std::string text = FormOfLines(c.line);
        EXPECT_EQ(ReadLimited(text, std::size_t{1} << 30), "") << c.what << ": " << text.size() / c.line.size() << " lines";
    }
#endif
}

// The same lines of a property no class here has, read leniently: every line is skipped, told
// and kept for writing back, within 1.5 GiB; and the lines of an object of a class this program
// lacks, which its stand-in keeps.
TEST(ReadMemory, ALenientReadOfUnknownShortLinesReadsWithinItsBudget) {
#ifdef VB_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#else
    const std::string text = FormOfLines("Z=1\n");
    EXPECT_EQ(ReadLimited(text, std::size_t{3} << 29, true), "") << text.size() / 4 << " lines";
    const std::string nested = FormOfLines("Z=1\n", "object Unknown1: TUnknown\n");
    EXPECT_EQ(ReadLimited(nested, std::size_t{3} << 29, true, false), "") << "in a stand-in";
#endif
}

// Writing those lines back, as a lenient resave does, stays within the same budget: the lines go
// to the text one by one from where they are kept, not into a tree of the whole form first. A
// text that would pass the limit is refused as it passes, not after it is whole.
TEST(ReadMemory, WritingBackKeptShortLinesStaysWithinTheBudget) {
#ifdef VB_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#else
    constexpr std::size_t budget = std::size_t{3} << 29;
    const std::string skipped = FormOfLines("  Z = 1\n", {}, 4096);
    EXPECT_EQ(ReadLimited(skipped, budget, true, false, true), "") << "skipped lines";
    const std::string standIn = FormOfLines("    Z = 1\n", "  object Unknown1: TUnknown\n", 4096);
    EXPECT_EQ(ReadLimited(standIn, budget, true, false, true), "") << "stand-in lines";
    EXPECT_EQ(ReadLimited(FormOfLines("Z=1\n"), budget, true, true, true),
              "The form text would be at least 67108868 bytes, more than the 67108864 bytes that a form file may have")
        << "lines that print longer than they were read";
#endif
}

// A line whose one value has more items than a text may have nodes is refused at its line, and
// the refusal too stays within the budget.
TEST(ReadMemory, AValueOfTooManyItemsIsRefusedAtItsLine) {
#ifdef VB_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#else
    std::string text = "object Form1: TForm\n  Tag = 1\n  DesignSize = (";
    while (text.size() < kLimitBytes - 16) text += "1 ";
    text += ")\nend\n";
    EXPECT_EQ(ReadLimited(text, std::size_t{1} << 30),
              "lines.vfm:3: A property value has more than 1048576 values and collection items; one may have at most that many");
#endif
}

// Controls that the file gives small sizes but that cover far more once laid out (aligned to a
// large form, or scaled from a file made at a low density) are refused at the line of the first
// one that passes the window budget, before their windows are made: within 1.5 GiB, where making
// them would take gigabytes. A form of 50,000 small buttons reads, shows and paints within it.
TEST(ReadMemory, WindowsLaidOutPastTheBudgetAreRefusedBeforeTheyAreMade) {
#ifdef VB_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#else
    const auto form = [](const std::string& head, int count, const std::string& control) {
        std::string text = "object Form1: TForm\n" + head;
        for (int i = 0; i < count; ++i)
            text += "  object Panel" + std::to_string(i) + ": TWinControl\n" + control + "  end\n";
        return text + "end\n";
    };
    const auto shown = [](const std::string& text) {
        return RunLimited(std::size_t{3} << 29, [&]() -> std::string {
            std::unique_ptr<Desktop> desktop = CreateHeadlessDesktop({1024, 768, 96});
            std::unique_ptr<TComponent> read(ReadComponentFromText(text, "laidout.vfm", nullptr));
            auto* f = As<TForm>(read.get());
            if (!f) return "not a form";
            f->Show();
            desktop->ProcessMessages(1 << 30);
            return {};
        });
    };
    struct Case {
        const char* what;
        std::string text;
        std::string expected;
    };
    const auto refused = [](int line) {
        return "laidout.vfm:" + std::to_string(line) + ": windows in this file need more than 67108864 pixels";
    };
    const Case cases[] = {
        {"panels aligned to fill a large form",
         form("  ClientWidth = 8000\n  ClientHeight = 8000\n", 40, "    Width = 10\n    Height = 10\n    Align = alClient\n"),
         refused(4)},
        {"a form made at a quarter of the screen's density",
         form("  ClientWidth = 100\n  ClientHeight = 100\n  PixelsPerInch = 24\n", 40,
              "    Width = 1000\n    Height = 1000\n"),
         refused(21)},
        {"a form of 50,000 small buttons", [] {
             std::string text = "object Form1: TForm\n  ClientWidth = 800\n  ClientHeight = 600\n";
             for (int i = 0; i < 50000; ++i)
                 text += "  object Button" + std::to_string(i) + ": TButton\n    Left = " + std::to_string(i % 100 * 8) +
                         "\n    Top = " + std::to_string(i / 100) + "\n    Width = 30\n    Height = 20\n  end\n";
             return text + "end\n";
         }(),
         ""},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(c.text), c.expected) << c.what;
#endif
}

} // namespace
} // namespace vb::test
