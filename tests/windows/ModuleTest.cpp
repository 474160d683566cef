// The module probe and the desktop's opener.
#include "Fixture.h"

#include "platform/windows/Modules.h"
#include "platform/windows/Shell.h"

namespace vb::test {
namespace {

using SetLayeredFn = BOOL (*)(HWND, COLORREF, BYTE, DWORD);

// Asks for Win32 entries by name and checks which ones exist on a desktop with translucency, on
// one without it, and with no desktop at all. The layered entries are the probe: callers learn
// from a null pointer that windows cannot be translucent. The later tests follow an open request
// from ShellExecuteA to the argument vector the backend gets, and then to a spawned process.
class ModuleTest : public DesktopTest {};

// The option has to go in through the base constructor, because the test body already runs against
// the finished desktop.
class NoOpacityModuleTest : public DesktopTest {
protected:
    NoOpacityModuleTest() : DesktopTest(HeadlessOptions{false}) {}
};

TEST_F(ModuleTest, User32ExportsTheLayeredEntriesWhenWindowsCanBeTranslucent) {
    const HMODULE user32 = LoadLibraryA("user32.dll");
    ASSERT_NE(user32, 0u);
    // Case, a missing extension and a leading directory make no difference: each spelling gives
    // the same handle.
    EXPECT_EQ(LoadLibraryA("USER32"), user32);
    EXPECT_EQ(LoadLibraryA("C:\\Windows\\System32\\User32.DLL"), user32);
    // The lookup returns an untyped pointer, so the alias must match the real signature exactly;
    // the compiler cannot check it.
    const auto set = reinterpret_cast<SetLayeredFn>(GetProcAddress(user32, "SetLayeredWindowAttributes"));
    ASSERT_NE(set, nullptr);
    EXPECT_NE(GetProcAddress(user32, "UpdateLayeredWindow"), nullptr);
    // The pointer is still called below, so an entry stays usable after its module handle is
    // freed.
    EXPECT_TRUE(FreeLibrary(user32));
    // The entry is the real function.
    const HWND w = Make(Bounds(0, 0, 10, 10), WS_POPUP, WS_EX_LAYERED);
    EXPECT_TRUE(set(w, 0, 100, LWA_ALPHA));
    BYTE alpha = 0;
    GetLayeredWindowAttributes(w, nullptr, &alpha, nullptr);
    EXPECT_EQ(alpha, 100);
}

TEST_F(NoOpacityModuleTest, User32LacksTheLayeredEntriesWithoutOpacity) {
    const HMODULE user32 = LoadLibraryA("user32.dll");
    ASSERT_NE(user32, 0u);
    EXPECT_EQ(GetProcAddress(user32, "SetLayeredWindowAttributes"), nullptr);
    // Read straight after the failing lookup, before another call can replace the error.
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(GetProcAddress(user32, "UpdateLayeredWindow"), nullptr);
    // The module itself still answers; just the layered names are withheld.
    EXPECT_NE(GetProcAddress(user32, "GetWindowLongA"), nullptr);
}

TEST_F(ModuleTest, UnknownModulesAndNames) {
    EXPECT_EQ(LoadLibraryA("nosuch.dll"), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibraryA(nullptr), 0u);
    const HMODULE user32 = LoadLibraryA("user32.dll");
    EXPECT_EQ(GetProcAddress(user32, "NoSuchFunction"), nullptr);
    // Win32 allows a small number in place of the name pointer. It must be refused without being
    // read as a string, since 5 is no readable address.
    EXPECT_EQ(GetProcAddress(user32, reinterpret_cast<const char*>(std::uintptr_t{5})), nullptr) << "ordinal";
    EXPECT_EQ(GetProcAddress(0x1234, "SetLayeredWindowAttributes"), nullptr);
    EXPECT_FALSE(FreeLibrary(0x1234));
    EXPECT_NE(GetProcAddress(LoadLibraryA("kernel32.dll"), "GetProcAddress"), nullptr);
    EXPECT_NE(GetProcAddress(LoadLibraryA("shell32"), "ShellExecuteA"), nullptr);
}

// A plain TEST without the fixture, so no desktop is ever made here.
TEST(ModuleWithoutDesktop, HasNoLayeredEntries) {
    ASSERT_EQ(Desktop::Current(), nullptr);
    const HMODULE user32 = LoadLibraryA("user32.dll");
    EXPECT_NE(user32, 0u);
    EXPECT_EQ(GetProcAddress(user32, "SetLayeredWindowAttributes"), nullptr);
    // ShellExecute reports success with a value above 32, so error codes fit in the same return
    // value.
    EXPECT_EQ(ShellExecuteA(0, "open", "x", nullptr, nullptr, SW_SHOW), static_cast<HINSTANCE>(SE_ERR_OOM));
    TRect r{};
    EXPECT_FALSE(GetClientRect(1, &r));
    EXPECT_EQ(CreateWindowExA(0, "Test", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, {}), 0u);
}

TEST_F(ModuleTest, ShellExecuteRecordsAnArgumentVector) {
    // The spaces, semicolon, pipe and $( ) would be split or run by a shell; here the text must
    // arrive as one argument.
    const char* url = "https://example.com/a b?x=1;rm -rf ~|$(id)";
    const HINSTANCE result = ShellExecuteA(0, "open", url, "ignored", "/tmp", SW_SHOWNORMAL);
    EXPECT_GT(result, 32u);
    ASSERT_EQ(backend().Launches().size(), 1u);
    EXPECT_EQ(backend().Launches()[0].argv, (std::vector<std::string>{"xdg-open", url}));
    EXPECT_EQ(backend().Launches()[0].directory, "/tmp");
    // A null verb counts as "open". The leading dash gets "./" in front, so "-help" becomes
    // "./-help".
    EXPECT_GT(ShellExecuteA(0, nullptr, "-help", nullptr, nullptr, SW_SHOW), 32u);
    EXPECT_EQ(backend().Launches()[1].argv[1], "./-help") << "never read as an option";
    EXPECT_EQ(ShellExecuteA(0, "print", url, nullptr, nullptr, SW_SHOW), static_cast<HINSTANCE>(SE_ERR_NOASSOC));
    EXPECT_EQ(ShellExecuteA(0, "open", "", nullptr, nullptr, SW_SHOW), static_cast<HINSTANCE>(SE_ERR_FNF));
    // The refused verb and the empty file name never reached the backend.
    EXPECT_EQ(backend().Launches().size(), 2u);
}

// The shared launcher of real backends spawns without a shell.
class SpawningBackend : public HeadlessBackend {
public:
    // Names the base version explicitly to get past whatever HeadlessBackend does with a request.
    bool Launch(const LaunchRequest& request) override { return Backend::Launch(request); }
};

TEST(BackendLaunch, SpawnsTheProgramDirectly) {
    SpawningBackend backend;
    // The program "true" succeeds whatever its arguments are, so the result depends on the spawn
    // alone.
    EXPECT_TRUE(backend.Launch({{"true", "a;b", "$(false)"}, "/"}));
    EXPECT_FALSE(backend.Launch({{"/nonexistent/program"}, ""}));
    EXPECT_FALSE(backend.Launch({{}, ""}));
    // The program exists, but a working directory that cannot be entered fails the whole launch.
    EXPECT_FALSE(backend.Launch({{"true"}, "/nonexistent/directory"}));
}

} // namespace
} // namespace vb::test
