// System metrics at the desktop's density, and the beep.
#include "platform/windows/Windows.h"

#include "platform/windows/private/DesktopState.h"

#include <algorithm>

namespace vb {

using namespace win;

BOOL MessageBeep(UINT) {
    DesktopState* s = State();
    if (!s) return FALSE;
    ++s->beeps;
    return TRUE;
}


int GetSystemMetrics(int index) {
    DesktopState* s = State();
    const int sw = s ? s->options.width : 0;
    const int sh = s ? s->options.height : 0;
    // Sizes that follow the screen's density as the classic desktop scales them (captions, menus,
    // check marks, scroll bars, icons); one- to four-pixel borders and edges stay as they are.
    const int ppi = s ? s->options.pixelsPerInch : 96;
    auto scaled = [ppi](int at96) { return (at96 * ppi + 48) / 96; };
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN: return sw;
    case SM_CYSCREEN: return sh;
    case SM_CYFULLSCREEN: return std::max(0, sh - scaled(19));
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return scaled(16);
    case SM_CYCAPTION: return scaled(19);
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return scaled(32);
    case SM_CYMENU: return scaled(19);
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXSMICON:
    case SM_CYSMICON: return scaled(16);
    case SM_CYSMCAPTION: return scaled(16);
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE: return scaled(18);
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return scaled(13);
    default: return 0;
    }
}

} // namespace vb
