#pragma once
// A headless desktop per test, and windows that record the messages they get.
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/gdi/Gdi.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vb::test {

struct Received {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class DesktopTest : public ::testing::Test {
protected:
    explicit DesktopTest(HeadlessOptions options = {}) : desktop_(CreateHeadlessDesktop({400, 300, 96}, options)) {}
    ~DesktopTest() override = default;

    Desktop& desktop() { return *desktop_; }
    HeadlessBackend& backend() { return *HeadlessBackendOf(*desktop_); }

    // A window whose procedure records every message and then does the default.
    HWND Make(TRect rect, DWORD style = WS_POPUP | WS_VISIBLE, DWORD exStyle = 0, HWND parent = 0,
              const char* cls = "Test") {
        return CreateWindowExA(exStyle, cls, "Test window", style, rect.Left, rect.Top, rect.Width(), rect.Height(),
                               parent, 0, 0, [this](HWND h, UINT m, WPARAM w, LPARAM l) {
                                   log_.push_back({h, m, w, l});
                                   return DefWindowProcA(h, m, w, l);
                               });
    }

    // Fills a window's client area with a colour now.
    static void Fill(HWND hwnd, TColor color) {
        const HDC dc = GetDC(hwnd);
        TRect r{};
        GetClientRect(hwnd, &r);
        const HBRUSH brush = CreateSolidBrush(color);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        ReleaseDC(hwnd, dc);
    }

    std::vector<Received> Messages(HWND hwnd, UINT message) const {
        std::vector<Received> out;
        for (const Received& r : log_)
            if (r.hwnd == hwnd && r.message == message) out.push_back(r);
        return out;
    }
    int Count(HWND hwnd, UINT message) const { return static_cast<int>(Messages(hwnd, message).size()); }
    void ClearLog() { log_.clear(); }
    std::vector<Received>& Log() { return log_; }

    static Pixel Px(TColor c) { return ColorToPixel(ColorToRGB(c)); }

private:
    std::vector<Received> log_;  // outlives the desktop, whose windows write to it to the end
    std::unique_ptr<Desktop> desktop_;
};

} // namespace vb::test
