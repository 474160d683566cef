// The desktop object: construction, the pump, the clock, input injection and the screen.
#include "platform/windows/Desktop.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/windows/Windows.h"
#include "platform/windows/private/DesktopState.h"

#include <algorithm>

namespace vb {

using namespace win;

namespace {

// The one desktop of the process.
Desktop* g_desktop = nullptr;

// Decodes one code point of UTF-8; a malformed byte stands for itself (U+FFFD).
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    int extra = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        ++i;
        return U'\uFFFD';
    }
    if (i + static_cast<std::size_t>(extra) >= text.size()) {
        i = text.size();
        return U'\uFFFD';
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char b = byte(i + static_cast<std::size_t>(k));
        if ((b & 0xC0) != 0x80) {
            i += static_cast<std::size_t>(k);
            return U'\uFFFD';
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

} // namespace

DesktopState::DesktopState(std::unique_ptr<Backend> b, DesktopOptions o) : backend(std::move(b)), options(o) {
    CheckSurfaceSize(options.width, options.height);
    screen = Surface(options.width, options.height);
    auto desktop = std::make_unique<WindowRecord>();
    desktop->handle = nextHandle++;
    desktop->className = "#32769";
    desktop->desktopWindow = true;
    desktop->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    desktop->rect = {0, 0, options.width, options.height};
    desktop->nc.client = desktop->rect;
    desktop->background = COLOR_BACKGROUND + 1;
    desktop->surface = Surface(options.width, options.height, ColorToPixel(GetSysColor(COLOR_BACKGROUND)));
    desktopHandle = desktop->handle;
    windows.emplace(desktopHandle, std::move(desktop));
}

void DesktopState::CollectNativeEvents() {
    NativeEvent e;
    while (backend->PollEvent(e)) {
        if (Desktop* d = Desktop::Current()) d->InjectNativeEvent(e);
    }
}

Desktop::Desktop(std::unique_ptr<Backend> backend, DesktopOptions options) {
    if (g_desktop) throw EInvalidOperation("A desktop already exists; only one can be made at a time");
    if (!backend) throw EInvalidOperation("A desktop needs a backend");
    // The place where a backend's own density comes in (X11: its Xft.dpi).
    if (options.pixelsPerInch == 0) options.pixelsPerInch = kDefaultPixelsPerInch;
    if (options.pixelsPerInch < 0 || options.pixelsPerInch > 4800)
        throw EInvalidOperation(Format("Invalid pixels per inch %d for the desktop", {options.pixelsPerInch}));
    state_ = std::make_unique<DesktopState>(std::move(backend), options);
    g_desktop = this;
    // The screen's density reaches GetDeviceCaps and the fonts made from points.
    SetScreenPixelsPerInch(state_->options.pixelsPerInch);
}

Desktop::~Desktop() {
    destroyParts();
    try {
        DestroyAll(*state_);
    } catch (...) {
        // A window procedure that fails while the desktop goes away has nobody left to tell.
    }
    destroyParts(); // any made again while the windows went
    g_desktop = nullptr;
    SetScreenPixelsPerInch(kDefaultPixelsPerInch);
}

Desktop* Desktop::Current() { return g_desktop; }

int Desktop::BeepCount() const { return state_->beeps; }

DesktopPart* Desktop::Part(const void* key) const {
    for (const auto& [k, part] : parts_)
        if (k == key) return part.get();
    return nullptr;
}

DesktopPart& Desktop::AddPart(const void* key, std::unique_ptr<DesktopPart> part) {
    if (!part) throw EInvalidOperation("A desktop part cannot be nil");
    if (Part(key)) throw EInvalidOperation("The desktop keeps a part under this key already");
    parts_.emplace_back(key, std::move(part));
    return *parts_.back().second;
}

void Desktop::destroyParts() {
    // Each part leaves the list before it goes, so that it is not found half destroyed.
    while (!parts_.empty()) {
        std::unique_ptr<DesktopPart> part = std::move(parts_.back().second);
        parts_.pop_back();
        try {
            part.reset();
        } catch (...) {
            // A part that fails while the desktop goes away has nobody left to tell.
        }
    }
}

Backend& Desktop::GetBackend() { return *state_->backend; }
TSize Desktop::ScreenSize() const { return {state_->options.width, state_->options.height}; }
int Desktop::PixelsPerInch() const { return state_->options.pixelsPerInch; }
bool Desktop::SupportsOpacity() const { return state_->backend->SupportsOpacity(); }

// ---- The pump ----

bool Desktop::PumpOnce() {
    MSG m;
    if (!Retrieve(*state_, m, 0, 0, 0, true)) {
        Flush();
        return false;
    }
    if (m.message == WM_QUIT) {
        state_->quitTaken = true;
        state_->exitCode = static_cast<int>(m.wParam);
        return true;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
    return true;
}

int Desktop::ProcessMessages(int maxMessages) {
    int handled = 0;
    while (handled < maxMessages) {
        const bool quitBefore = state_->quitTaken;
        if (!PumpOnce()) break;
        ++handled;
        if (state_->quitTaken && !quitBefore) break;
    }
    Flush();
    return handled;
}

bool Desktop::QuitRequested() const { return state_->quitTaken; }
int Desktop::ExitCode() const { return state_->exitCode; }

int Desktop::AddMessageFilter(MessageFilter filter) {
    const int id = state_->nextFilterId++;
    state_->filters.emplace_back(id, std::move(filter));
    return id;
}

void Desktop::RemoveMessageFilter(int id) {
    auto& f = state_->filters;
    f.erase(std::remove_if(f.begin(), f.end(), [&](const auto& e) { return e.first == id; }), f.end());
}

// ---- The clock ----

DWORD Desktop::Now() const { return static_cast<DWORD>(state_->now); }

void Desktop::AdvanceTime(DWORD milliseconds) {
    state_->now += milliseconds;
    for (Timer& t : state_->timers) {
        if (t.due > state_->now) continue;
        t.pending = true;
        const std::uint64_t late = state_->now - t.due;
        t.due += (late / t.interval + 1) * t.interval;
    }
}

// ---- Input ----

namespace {

RawInput MakeInput(DesktopState& s, NativeEventKind kind, KeyModifiers modifiers) {
    RawInput e;
    e.kind = kind;
    e.point = s.cursor;
    e.modifiers = modifiers;
    e.time = s.now;
    return e;
}

} // namespace

void Desktop::MoveMouse(int x, int y, KeyModifiers modifiers) {
    state_->cursor = {x, y};
    state_->rawInput.push_back(MakeInput(*state_, NativeEventKind::MouseMove, modifiers));
}

void Desktop::PressButton(MouseButton button, KeyModifiers modifiers) {
    RawInput e = MakeInput(*state_, NativeEventKind::ButtonDown, modifiers);
    e.button = button;
    state_->rawInput.push_back(e);
}

void Desktop::ReleaseButton(MouseButton button, KeyModifiers modifiers) {
    RawInput e = MakeInput(*state_, NativeEventKind::ButtonUp, modifiers);
    e.button = button;
    state_->rawInput.push_back(e);
}

void Desktop::Click(int x, int y, MouseButton button, KeyModifiers modifiers) {
    MoveMouse(x, y, modifiers);
    PressButton(button, modifiers);
    ReleaseButton(button, modifiers);
}

void Desktop::Wheel(int delta, KeyModifiers modifiers) {
    RawInput e = MakeInput(*state_, NativeEventKind::Wheel, modifiers);
    e.wheelDelta = std::clamp(delta, -32768, 32767);
    state_->rawInput.push_back(e);
}

void Desktop::KeyDown(UINT virtualKey, KeyModifiers modifiers) {
    RawInput e = MakeInput(*state_, NativeEventKind::KeyDown, modifiers);
    e.virtualKey = virtualKey & 0xFF;
    state_->rawInput.push_back(e);
}

void Desktop::KeyUp(UINT virtualKey, KeyModifiers modifiers) {
    RawInput e = MakeInput(*state_, NativeEventKind::KeyUp, modifiers);
    e.virtualKey = virtualKey & 0xFF;
    state_->rawInput.push_back(e);
}

void Desktop::PressKey(UINT virtualKey, KeyModifiers modifiers) {
    KeyDown(virtualKey, modifiers);
    KeyUp(virtualKey, modifiers);
}

void Desktop::TypeText(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        RawInput e = MakeInput(*state_, NativeEventKind::Char, kmNone);
        e.character = NextCodePoint(utf8, i);
        state_->rawInput.push_back(e);
    }
}

void Desktop::InjectNativeEvent(const NativeEvent& event) {
    DesktopState& s = *state_;
    TPoint screen = event.point;
    HWND window = 0;
    if (event.window) {
        for (auto& [h, r] : s.windows) {
            if (r->native == event.window) {
                window = h;
                screen = {Clamp32(std::int64_t{r->rect.Left} + event.point.X), Clamp32(std::int64_t{r->rect.Top} + event.point.Y)};
                break;
            }
        }
        if (!window) return;  // a window that has gone already
    }
    if (event.kind == NativeEventKind::Close && !window) return;
    RawInput e;
    e.kind = event.kind;
    e.window = window;
    e.point = screen;
    e.button = event.button;
    e.wheelDelta = std::clamp(event.wheelDelta, -32768, 32767);
    e.virtualKey = event.virtualKey & 0xFF;
    e.character = event.character;
    e.modifiers = event.modifiers;
    e.time = s.now;
    const bool mouse = e.kind == NativeEventKind::MouseMove || e.kind == NativeEventKind::ButtonDown ||
                       e.kind == NativeEventKind::ButtonUp || e.kind == NativeEventKind::Wheel;
    if (mouse) s.cursor = screen;
    else e.point = s.cursor;
    s.rawInput.push_back(e);
}

// ---- The screen ----

const Surface& Desktop::Screenshot() {
    ComposeArea(*state_, state_->screen.Bounds());
    return state_->screen;
}

void Desktop::Compose(const TRect& area) { ComposeArea(*state_, area); }

const Surface& Desktop::Screen() const { return state_->screen; }

void Desktop::SaveScreenshot(const std::string& path) { SavePng(Screenshot(), path); }

void Desktop::Flush() {
    DesktopState& s = *state_;
    Surface scratch;
    std::vector<NativeWindow> stacking;
    for (HWND h : s.zorder) {
        WindowRecord* r = s.Find(h);
        if (!r) continue;
        NativeWindowState ns;
        ns.window = h;
        ns.rect = r->rect;
        ns.visible = (r->style & WS_VISIBLE) != 0;
        ns.topmost = (r->exStyle & WS_EX_TOPMOST) != 0;
        ns.layered = (r->exStyle & WS_EX_LAYERED) != 0 && s.backend->SupportsOpacity();
        ns.alpha = ns.layered ? (r->layered.set ? ((r->layered.flags & LWA_ALPHA) ? r->layered.alpha : 255) : 0) : 255;
        ns.useColorKey = ns.layered && r->layered.set && (r->layered.flags & LWA_COLORKEY);
        ns.colorKey = r->layered.key;
        ns.shape = r->region ? &*r->region : nullptr;
        if (!r->native) r->native = s.backend->CreateNativeWindow(ns);
        s.backend->UpdateNativeWindow(r->native, ns);
        if (ns.visible) stacking.push_back(r->native);
        if (ns.visible && r->presentDirty) {
            r->presentDirty = false;
            s.backend->Present(r->native, WindowImage(s, *r, scratch), r->surface.Bounds());
        }
    }
    if (s.restackNeeded) {
        s.restackNeeded = false;
        s.backend->Restack(stacking);
    }
}

// ---- Inspection ----

std::vector<HWND> Desktop::TopLevelWindows() const { return state_->zorder; }

int Desktop::WindowCount() const { return static_cast<int>(state_->windows.size()) - 1; }

} // namespace vb
