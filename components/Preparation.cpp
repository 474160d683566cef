// Readying a bar menu's first showing: its items and the bar caption rehearsed on a scratch bitmap.
#include "components/PaintingPrivate.h"
#include "components/Velbrant.h"

#include "platform/gdi/Canvas.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/gdi/GraphicsObjects.h"
#include "platform/menus/MenuPainter.h"
#include "platform/menus/MenuPreparation.h"
#include "support/KvFontUtilities.h"

namespace vb {

void PrepareBarMenuForShowing(IVelbrantIntf* Intf) {
    TMenu* menu = Intf ? Intf->GetMenu() : nullptr;
    if (!menu) return;
    MenuRehearsal rehearsal;
    TCanvas* canvas = rehearsal.Canvas();
    for (const TMenuItem* level : LevelsToPrepare(menu)) {
        for (TMenuItem* item : ItemsToPrepare(level)) {
            // A plain draw handler would run inside the painter; such an item is the program's own.
            if (IsOwnerDrawItem(item) && item->OnDrawItem()) continue;
            // The menu system measures the default size in the system menu font before the
            // component's handler measures in the menu font.
            rehearsal.StartItem();
            TSize size = DefaultMenuItemSize(item, canvas, false);
            // The component's own measure, without the bar (which would count into its height).
            MeasureItemWithBar(item, canvas, size.cx, size.cy, false);
            if (!Intf->GetUseSystemFont()) canvas->Font()->Assign(Intf->GetMenuFont());
            const TRect r = rehearsal.Room(size);
            // The painter would hand the item back to the component's draw handler: it is taken
            // out while the standard look is painted, and comes back on every exit.
            const TAdvancedMenuDrawItemEvent saved = item->OnAdvancedDrawItem();
            item->SetOnAdvancedDrawItem({});
            painting::OnExit restore([&] { item->SetOnAdvancedDrawItem(saved); });
            PaintMenuItem(item, canvas, r, MenuItemState(item, false, false, false, true), Intf->GetSeparators());
        }
    }

    TKvBar* bar = Intf->GetBar();
    TKvBarCaption* caption = bar ? bar->BarCaption() : nullptr;
    if (!bar || !bar->Visible() || !caption || caption->Caption().empty()) return;
    const int angle = caption->Direction() == dUpToDown ? -90 : 90;
    OwnedGdiObject<HFONT> turned(CreateRotatedFont(*caption->Font(), angle));
    rehearsal.RehearseText(turned.Get(), caption->Caption(), angle);
}

} // namespace vb
