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
    // The index must be below the text's size. Each path moves it on by at least one byte, which
    // is what ends the loop in TypeText.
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
    // A sequence cut off by the end of the text gives one U+FFFD for all that is left: E2 82 at
    // the end has extra = 2, and 0 + 2 >= 2.
    if (i + static_cast<std::size_t>(extra) >= text.size()) {
        i = text.size();
        return U'\uFFFD';
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char b = byte(i + static_cast<std::size_t>(k));
        // Stops on the byte that does not continue the sequence, so that byte is decoded next: E2
        // 41 42 gives U+FFFD, then A and B.
        if ((b & 0xC0) != 0x80) {
            i += static_cast<std::size_t>(k);
            return U'\uFFFD';
        }
        // Each continuation byte adds six bits: C3 A9 starts with 3, and 3 * 64 + 0x29 = 0xE9.
        cp = (cp << 6) | (b & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

} // namespace

DesktopState::DesktopState(std::unique_ptr<Backend> b, DesktopOptions o) : backend(std::move(b)), options(o) {
    CheckSurfaceSize(options.width, options.height);
    drawing.SetLook(options.look);
    // The desktop is a window record like the others, covering the screen with its client area.
    // DesktopSurface draws into this record's surface, which stays empty until then.
    auto desktop = std::make_unique<WindowRecord>();
    desktop->className = "#32769";
    desktop->desktopWindow = true;
    desktop->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    desktop->rect = {0, 0, options.width, options.height};
    desktop->nc.client = desktop->rect;
    // A class background names a system colour by its index plus one, so that 0 can mean no
    // background.
    desktop->background = COLOR_BACKGROUND + 1;
    desktopHandle = AddWindow(std::move(desktop))->handle;
    realTime = backend->RealTime();
    clockStart = std::chrono::steady_clock::now();
}

// The screen-sized surfaces are made when first drawn on or composed: a desktop on a real server
// may never need them, and each is the size of the screen.
Surface& DesktopState::DesktopSurface() {
    Surface& surface = DesktopRecord().surface;
    // The colour is read when the surface is made, so SetLook has to refill only a surface that
    // exists already.
    if (surface.Empty()) surface = Surface(options.width, options.height, ColorToPixel(GetSysColor(COLOR_BACKGROUND)));
    return surface;
}

Surface& DesktopState::Screen() {
    if (screen.Empty()) screen = Surface(options.width, options.height);
    return screen;
}

// Brings the desktop's time up to the milliseconds passed since clockStart, by way of AdvanceTime
// so that timers fall due too. Without a real clock, time moves only when AdvanceTime is called
// directly.
void DesktopState::SyncClock() {
    if (!realTime) return;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - clockStart);
    const auto ms = static_cast<std::uint64_t>(std::max<std::int64_t>(elapsed.count(), 0));
    // Time does not run backwards: a clock that is behind or level changes nothing. One step is
    // limited to 0x7FFFFFFF ms, and the rest follows with later syncs.
    if (ms <= now) return;
    if (Desktop* d = Desktop::Current()) d->AdvanceTime(static_cast<DWORD>(std::min<std::uint64_t>(ms - now, 0x7FFFFFFF)));
}

// The native grab is wanted while a live window has the capture and a visible menu window exists;
// otherwise the wanted state is empty and a grab held before is given up.
void DesktopState::SyncGrab(bool mayTake) {
    GrabRequest want;
    if (capture && Live(capture)) {
        for (HWND h : zorder) {
            const WindowRecord* r = Find(h);
            if (r && r->menuWindow && !r->destroying && (r->style & WS_VISIBLE)) {
                want = {true, true};
                break;
            }
        }
    }
    if (want == grab) return;
    // With mayTake false a grab can only be let go. Flush passes true, after it has created and
    // shown the native windows.
    if (!mayTake && (want.pointer || want.keyboard)) return;
    grab = want;
    backend->Grab(want);
}

void DesktopState::CollectNativeEvents() {
    // The clock goes first, because InjectNativeEvent stamps each event with the desktop's current
    // time.
    SyncClock();
    NativeEvent e;
    while (backend->PollEvent(e)) {
        if (Desktop* d = Desktop::Current()) d->InjectNativeEvent(e);
    }
}

Desktop::Desktop(std::unique_ptr<Backend> backend, DesktopOptions options) {
    // The checks come before the state is made and g_desktop is set after it, so a constructor
    // that throws leaves no current desktop behind and another can be tried.
    if (g_desktop) throw EInvalidOperation("A desktop already exists; only one can be made at a time");
    if (!backend) throw EInvalidOperation("A desktop needs a backend");
    // 0 takes the backend's own density (X11: the server's Xft.dpi), else the classic 96.
    if (options.pixelsPerInch == 0) options.pixelsPerInch = backend->PixelsPerInch().value_or(kDefaultPixelsPerInch);
    if (options.pixelsPerInch < 0 || options.pixelsPerInch > 4800)
        throw EInvalidOperation(Format("Invalid pixels per inch %d for the desktop", {options.pixelsPerInch}));
    state_ = std::make_unique<DesktopState>(std::move(backend), options);
    g_desktop = this;
    // The screen's density reaches GetDeviceCaps and the fonts made from points.
    SetScreenPixelsPerInch(state_->options.pixelsPerInch);
}

Desktop::~Desktop() {
    // Parts go while the windows still exist, then the windows. g_desktop is cleared only near the
    // end, so window procedures and parts that run meanwhile still find the desktop through
    // Current().
    destroyParts();
    try {
        DestroyAll(*state_);
    } catch (...) {
        // A window procedure that fails while the desktop goes away has nobody left to tell.
    }
    destroyParts(); // any made again while the windows went
    state_->watches.clear();
    g_desktop = nullptr;
    SetScreenPixelsPerInch(kDefaultPixelsPerInch);
}

Desktop* Desktop::Current() { return g_desktop; }

int Desktop::BeepCount() const { return state_->beeps; }

// Keys are compared by address, not by what they point to, so a caller must pass the same pointer
// it added the part with. An unknown key gives null.
DesktopPart* Desktop::Part(const void* key) const {
    for (const auto& [k, part] : parts_)
        if (k == key) return part.get();
    return nullptr;
}

DesktopPart& Desktop::AddPart(const void* key, std::unique_ptr<DesktopPart> part) {
    if (!part) throw EInvalidOperation("A desktop part cannot be nil");
    if (Part(key)) throw EInvalidOperation("The desktop keeps a part under this key already");
    parts_.emplace_back(key, std::move(part));
    // The reference stays good when more parts are added: the list may move its unique_ptrs, but
    // not the parts they own.
    return *parts_.back().second;
}

void Desktop::destroyParts() {
    // Each part leaves the list before it goes, so that it is not found half destroyed.
    while (!parts_.empty()) {
        // The part added last goes first, so a part may still use those added before it. The loop
        // also takes parts that a destructor adds.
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
const Backend& Desktop::GetBackend() const { return *state_->backend; }
TSize Desktop::ScreenSize() const { return {state_->options.width, state_->options.height}; }
int Desktop::PixelsPerInch() const { return state_->options.pixelsPerInch; }
bool Desktop::SupportsOpacity() const { return state_->backend->SupportsOpacity(); }

bool Desktop::PlacesMenus() const { return state_->backend->PlacesMenus(); }

bool Desktop::SetPictureKey(HWND window, std::uint64_t key) {
    WindowRecord* r = state_->Live(window);
    // Only top-level windows have native ones, so a child is refused. The key is just stored here
    // and reaches the backend with the next Flush.
    if (!r || r->parent) return false;
    r->pictureKey = key;
    return true;
}

bool Desktop::ShowKeptPicture(std::uint64_t key, const TRect& rect) { return state_->backend->ShowKeptPicture(key, rect); }

bool Desktop::KeepsPictures() const { return state_->backend->KeepsPictures(); }

bool Desktop::KeepPicture(HWND window, std::uint64_t key) {
    DesktopState& s = *state_;
    WindowRecord* r = s.Live(window);
    if (!r || r->parent || r->surface.Empty()) return false;
    // Scratch must outlive the backend call, since WindowImage may return a reference to it when
    // the window has visible children.
    Surface scratch;
    return s.backend->KeepPicture(key, WindowImage(s, *r, scratch));
}

bool Desktop::SetMenuPlacement(HWND window, const MenuPlacement& placement) {
    WindowRecord* r = state_->Live(window);
    if (!r || r->parent) return false;
    r->placement = placement;
    return true;
}

// ---- The look ----

const SystemLook& Desktop::Look() const { return state_->drawing.Look(); }
unsigned Desktop::LookChanges() const { return state_->lookChanges; }

void Desktop::SetLook(const SystemLook& look) {
    DesktopState& s = *state_;
    const SystemLook before = s.drawing.Look();
    // An equal look ends here: no messages, no repainting, and LookChanges stays as it was.
    if (before == look) return;
    s.drawing.SetLook(look);
    s.options.look = look;
    ++s.lookChanges;
    // A desktop surface not made yet takes the new colour when it is.
    WindowRecord& desktop = s.DesktopRecord();
    if (!desktop.surface.Empty()) desktop.surface.Fill(ColorToPixel(GetSysColor(COLOR_BACKGROUND)));
    MarkPresent(s, s.desktopHandle);

    // Top-level windows first, bottom to top, each before its children.
    std::vector<HWND> order;
    for (HWND top : s.zorder) {
        const std::size_t from = order.size();
        order.push_back(top);
        // The list is its own queue: a window's children are appended and later visited in turn. A
        // with children B and C, and D inside B, gives A, B, C, D.
        for (std::size_t i = from; i < order.size(); ++i)
            if (const WindowRecord* r = s.Find(order[i])) order.insert(order.end(), r->children.begin(), r->children.end());
    }
    const bool colors = !(before.Colors == look.Colors);
    const bool fonts = !(before.Fonts == look.Fonts);
    for (HWND h : order) {
        if (!s.Live(h)) continue;  // gone while an earlier one was told
        if (colors) SendMessageA(h, WM_SYSCOLORCHANGE, 0, 0);
        // The window is looked up again before each further message, as the one before may have
        // destroyed it.
        if (fonts && s.Live(h)) SendMessageA(h, WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, 0);
        if (s.Live(h)) SendMessageA(h, WM_THEMECHANGED, 0, 0);
    }
    // Frames that pass to the desktop or come back: forms lay out anew (and keep their client size).
    if (before.DesktopFrames != look.DesktopFrames) RelayoutTopLevels(s);
    // Window 0 with all children stands for the whole desktop, so frames, backgrounds and contents
    // are all marked for painting in the new look.
    RedrawWindow(0, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

// ---- The pump ----

bool Desktop::PumpOnce() {
    MSG m;
    if (!Retrieve(*state_, m, 0, 0, 0, true)) {
        // Sources besides the backend are served once the queue is empty; their work counts.
        if (state_->watches.empty() || !state_->ServeWatches()) {
            // Nothing is left to do, so what has been drawn is shown before the caller is told to
            // wait.
            Flush();
            return false;
        }
        // A watch may do its work without leaving a message; true then tells the caller to go on
        // pumping.
        if (!Retrieve(*state_, m, 0, 0, 0, true)) return true;
    }
    // A quit message has no window to go to: it is recorded with its exit code and counted as
    // handled, not dispatched.
    if (m.message == WM_QUIT) {
        state_->quitTaken = true;
        state_->exitCode = static_cast<int>(m.wParam);
        return true;
    }
    // Translation comes before dispatch, so a key's character message is already queued when the
    // window handles the key itself.
    TranslateMessage(&m);
    DispatchMessageA(&m);
    return true;
}

int Desktop::ProcessMessages(int maxMessages) {
    int handled = 0;
    while (handled < maxMessages) {
        // Only a quit taken during this call ends the loop. After an earlier quit, later calls
        // still handle messages, so windows can be closed down in order.
        const bool quitBefore = state_->quitTaken;
        if (!PumpOnce()) break;
        ++handled;
        if (state_->quitTaken && !quitBefore) break;
    }
    // The limit or a quit can end the loop with painted areas not yet shown, hence the flush here
    // too.
    Flush();
    return handled;
}

bool Desktop::QuitRequested() const { return state_->quitTaken; }
int Desktop::ExitCode() const { return state_->exitCode; }

int Desktop::AddMessageFilter(MessageFilter filter) {
    // Ids count up and are not given out again on removal, so a stale id cannot remove a later
    // filter. Removing an unknown id does nothing.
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
    DesktopState& s = *state_;
    // A real clock keeps its lead: the jump is taken from the start, so the next sync does not
    // fall back to the machine's time.
    if (s.realTime) {
        const std::uint64_t target = s.now + milliseconds;
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - s.clockStart);
        const auto ms = static_cast<std::uint64_t>(std::max<std::int64_t>(elapsed.count(), 0));
        // With 1000 ms passed and a jump of 500, the start moves back by 500, so the machine's
        // clock reads 1500 as well. A call from SyncClock has a target no later than the clock and
        // leaves the start alone.
        if (target > ms) s.clockStart -= std::chrono::milliseconds(target - ms);
    }
    state_->now += milliseconds;
    for (Timer& t : state_->timers) {
        if (t.due > state_->now) continue;
        t.pending = true;
        // Missed ticks melt into one pending tick, and the due time keeps its rhythm: due at 1000,
        // interval 100, now 1250 gives late 250, three intervals on, due 1300. The interval must
        // not be 0.
        const std::uint64_t late = state_->now - t.due;
        t.due += (late / t.interval + 1) * t.interval;
    }
}

// ---- Input ----

namespace {

// The event takes the cursor and the time as they are when it is queued, not when it is handled,
// so later moves do not shift an earlier click.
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
    // The cursor is set first, because MakeInput copies it into the event.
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
    // The move comes first so that both button events carry the new position. All three only wait
    // in the queue until messages are pumped.
    MoveMouse(x, y, modifiers);
    PressButton(button, modifiers);
    ReleaseButton(button, modifiers);
}

void Desktop::Wheel(int delta, KeyModifiers modifiers) {
    RawInput e = MakeInput(*state_, NativeEventKind::Wheel, modifiers);
    // The delta travels as a signed 16-bit value in the wheel message, so larger ones are held at
    // the limits instead of wrapping round.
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
        // One Char event per code point, with no key going down or up, so handlers of key messages
        // see nothing of this text.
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
        // Only top-level windows have native ones.
        for (HWND h : s.zorder) {
            const WindowRecord* r = s.Find(h);
            if (r && r->native == event.window) {
                window = h;
                // Native points count from the window's corner: a window at 300 and a point at 20
                // give 320. The sum is made in 64 bits and clamped, so extreme coordinates cannot
                // overflow.
                screen = {Clamp32(std::int64_t{r->rect.Left} + event.point.X), Clamp32(std::int64_t{r->rect.Top} + event.point.Y)};
                break;
            }
        }
        if (!window) return;  // a window that has gone already
    }
    // These kinds tell of one window and mean nothing without it, while mouse and key events may
    // come with no window named.
    const bool forWindow = event.kind == NativeEventKind::Close || event.kind == NativeEventKind::Configure ||
                           event.kind == NativeEventKind::Activate;
    if (forWindow && !window) return;
    RawInput e;
    e.kind = event.kind;
    e.window = window;
    e.point = screen;
    e.button = event.button;
    e.wheelDelta = std::clamp(event.wheelDelta, -32768, 32767);
    e.virtualKey = event.virtualKey & 0xFF;
    e.character = event.character;
    e.textFromKey = event.textFromKey;
    e.outside = event.outside;
    e.modifiers = event.modifiers;
    e.rect = event.rect;
    e.active = event.active;
    e.time = s.now;
    const bool mouse = e.kind == NativeEventKind::MouseMove || e.kind == NativeEventKind::ButtonDown ||
                       e.kind == NativeEventKind::ButtonUp || e.kind == NativeEventKind::Wheel;
    // Only mouse events move the cursor; the others are given its present position, whatever point
    // they came with.
    if (mouse) s.cursor = screen;
    else e.point = s.cursor;
    s.rawInput.push_back(e);
}

// ---- The screen ----

const Surface& Desktop::Screenshot() {
    // Composes the whole screen anew. The returned surface is the desktop's own, so the next
    // composition changes it; copy it to keep it.
    ComposeArea(*state_, state_->Screen().Bounds());
    return state_->screen;
}

void Desktop::Compose(const TRect& area) { ComposeArea(*state_, area); }

const Surface& Desktop::Screen() const { return state_->Screen(); }

void Desktop::SaveScreenshot(const std::string& path) { SavePng(Screenshot(), path); }

namespace {

bool IsMenuWindow(const WindowRecord& r) { return r.menuWindow && !r.desktopWindow; }

// A first-level menu window that hangs below a form's menu bar is that bar's drop-down.
HWND DropdownForm(DesktopState& s, const WindowRecord& menu) {
    for (HWND h : s.zorder) {
        WindowRecord* f = s.Find(h);
        if (!f || f->menuWindow || (f->style & WS_VISIBLE) == 0 || f->nc.menuBar.IsEmpty()) continue;
        const TRect bar = OffsetRect(f->nc.menuBar, f->rect.Left, f->rect.Top);
        // The menu may touch the bar from below or, opened upwards, from above. The left edge has
        // 2 pixels of play: a bar from 100 to 400 takes menus starting at 98 to 399.
        const bool below = menu.rect.Top == bar.Bottom || menu.rect.Bottom == bar.Top;
        if (below && menu.rect.Left >= bar.Left - 2 && menu.rect.Left < bar.Right) return h;
    }
    return 0;
}

WindowRole RoleOf(DesktopState& s, const WindowRecord& r) {
    if (IsMenuWindow(r)) {
        // Submenus touch the menu window they open from; only a first level hangs from a bar.
        for (HWND h : s.zorder) {
            const WindowRecord* o = s.Find(h);
            // Menu windows count as touching within 4 pixels. Such a neighbour rules out a
            // drop-down even when the menu also lies against a bar.
            if (o && o != &r && o->menuWindow && (o->style & WS_VISIBLE) && !IntersectRect(o->rect, InflateRect(r.rect, 4, 4)).IsEmpty())
                return WindowRole::PopupMenu;
        }
        return DropdownForm(s, r) ? WindowRole::DropdownMenu : WindowRole::PopupMenu;
    }
    // WS_CAPTION is made of two bits, one of them WS_BORDER, so both are compared; a plain border
    // would otherwise pass for a caption.
    const bool caption = (r.style & WS_CAPTION) == WS_CAPTION;
    if (!caption && (r.style & WS_POPUP) && (r.exStyle & WS_EX_TOOLWINDOW)) return WindowRole::Popup;
    return WindowRole::Normal;
}

} // namespace

void Desktop::Flush() {
    DesktopState& s = *state_;
    Surface scratch;
    std::vector<NativeWindow> stacking;
    // Owners get their native windows first, so the windows they own can name them.
    for (HWND h : s.zorder) {
        WindowRecord* r = s.Find(h);
        if (!r) continue;
        NativeWindowState ns;
        ns.window = h;
        // The role is settled when the window first shows, where it opened.
        const bool visible = (r->style & WS_VISIBLE) != 0;
        // Ordinary windows get their role anew with every flush, as their styles may change. A
        // menu keeps its first one, since moving it or opening a submenu beside it would give
        // another answer.
        if (!IsMenuWindow(*r))
            r->role = RoleOf(s, *r);
        else if (!r->role && visible)
            r->role = RoleOf(s, *r);
        ns.role = r->role.value_or(WindowRole::PopupMenu);
        // A drop-down names the form whose bar it hangs from, not its own owner. If no visible
        // owner is found, the active window steps in for all but normal windows.
        HWND ownerWindow = ns.role == WindowRole::DropdownMenu ? DropdownForm(s, *r) : r->owner;
        if (WindowRecord* o = s.Find(ownerWindow); (!o || (o->style & WS_VISIBLE) == 0) && ns.role != WindowRole::Normal)
            ownerWindow = s.active;  // menus belong to the form they open over
        if (WindowRecord* o = s.Find(ownerWindow); o && o != r) ns.owner = o->native;
        ns.title = r->text;
        ns.fixedSize = (r->style & WS_THICKFRAME) == 0;
        ns.nativeFrame = ns.role == WindowRole::Normal && NativelyFramed(s, *r);
        if (ns.nativeFrame) ns.frameExtents = r->frameExtents.value_or(TRect{});
        ns.canMaximize = (r->style & WS_MAXIMIZEBOX) != 0 && !ns.fixedSize;
        ns.canMinimize = (r->style & WS_MINIMIZEBOX) != 0;
        ns.rect = r->rect;
        ns.visible = visible;
        ns.topmost = (r->exStyle & WS_EX_TOPMOST) != 0;
        ns.layered = (r->exStyle & WS_EX_LAYERED) != 0 && s.backend->SupportsOpacity();
        // A layered window without attributes gets alpha 0 and so stays unseen; one with only a
        // colour key gets 255. If the backend has no opacity, it counts as opaque.
        ns.alpha = ns.layered ? (r->layered.set ? ((r->layered.flags & LWA_ALPHA) ? r->layered.alpha : 255) : 0) : 255;
        ns.useColorKey = ns.layered && r->layered.set && (r->layered.flags & LWA_COLORKEY);
        ns.colorKey = r->layered.key;
        // The shape is lent as a pointer into the window's record, so the region must not change
        // before the backend call below returns.
        ns.shape = r->region ? &*r->region : nullptr;
        ns.placement = r->placement;
        ns.pictureKey = r->pictureKey;
        ns.icons = r->icons;
        // The window is shown and placed first, so its pixels land on the screen at once.
        if (!r->native)
            r->native = s.backend->CreateNativeWindow(ns);
        else
            s.backend->UpdateNativeWindow(r->native, ns);
        // A hidden window keeps its area to present, so what was painted meanwhile is shown once
        // it becomes visible. The area is cleared before presenting, and the image includes
        // visible children.
        const TRect dirty = IntersectRect(r->presentArea, r->surface.Bounds());
        if (ns.visible && !dirty.IsEmpty()) {
            r->presentArea = {};
            s.backend->Present(r->native, WindowImage(s, *r, scratch), dirty);
        }
        if (ns.visible) stacking.push_back(r->native);
    }
    if (s.restackNeeded) {
        // The native windows, gathered bottom to top, are restacked only when the order was marked
        // as changed, after any new ones exist.
        s.restackNeeded = false;
        s.backend->Restack(stacking);
    }
    // The keyboard follows the active window.
    if (WindowRecord* a = s.Live(s.active); a && a->native && a->native != s.activeNative && (a->style & WS_VISIBLE)) {
        // Remembering the last activated native window limits this to real changes; otherwise each
        // flush would ask for the keyboard again.
        s.activeNative = a->native;
        s.backend->Activate(a->native);
    }
    // The grab waits until the menu windows have been shown, and the commit comes last so that it
    // covers all requests made above.
    s.SyncGrab(true);
    s.backend->Commit();
}

// ---- Inspection ----

std::vector<HWND> Desktop::TopLevelWindows() const { return state_->zorder; }

// The desktop's own window is in the count and is taken off here.
int Desktop::WindowCount() const { return static_cast<int>(state_->windowCount) - 1; }

std::uint64_t Desktop::PaintSteps() const { return state_->paintSteps; }

NativeWindow Desktop::NativeWindowOf(HWND hwnd) const {
    const WindowRecord* r = state_->Find(hwnd);
    return r ? r->native : 0;
}

} // namespace vb
