#pragma once
// AccessibilityBridge: the program on the accessibility bus (AT-SPI2), for screen readers.
//
// A desktop part, made by Start() and freed with the desktop. It finds out whether assistive
// technology is wanted: VELBRANT_ACCESSIBILITY=1 turns it on (0 keeps it off), else the session
// bus's org.a11y.Status (IsEnabled or ScreenReaderEnabled), whose changes it follows live. Off, or
// without a session bus, it costs nothing but that one idle connection.
//
// On, it connects to the accessibility bus (AT_SPI_BUS_ADDRESS, else the address the backend
// knows, the X root window's AT_SPI_BUS, else org.a11y.Bus.GetAddress), serves the accessible
// tree (AccessibleTree.h) at /org/a11y/atspi/accessible/root and below with the Accessible,
// Application, Component, Action and Text interfaces, and embeds it in the registry
// (Socket.Embed). It hears the forms (TFormsObserver) and the menu system (TMenuSystemObserver)
// and, while a listener is registered with the registry, sends the events listeners asked for,
// worked out by comparing snapshots when the pump is idle.
//
// Errors: nothing it meets on a bus stops the program. A bus that refuses, answers nonsense or
// goes away prints one line on stderr and turns the bridge off; the forms and menus go on as
// before. Malformed method calls get a D-Bus error reply (InvalidArgs, UnknownMethod,
// UnknownObject for a node that is gone).
#include "platform/accessibility/AccessibleTree.h"
#include "platform/windows/Desktop.h"

#include <memory>
#include <string>

namespace vb {

namespace a11y {
class AtspiServer;
}

class AccessibilityBridge final : public DesktopPart {
public:
    // The current desktop's bridge, made (and started) on first call; EInvalidOperation without a
    // desktop.
    static AccessibilityBridge& Start();
    // The current desktop's bridge if one was made, else nil.
    static AccessibilityBridge* Instance();
    ~AccessibilityBridge() override;

    // Whether the tree is on the accessibility bus now.
    bool Enabled() const;
    // Whether a listener is registered, so events are sent.
    bool Listening() const;
    // The unique name of the connection to the accessibility bus ("" while off).
    std::string BusName() const;

private:
    AccessibilityBridge();
    std::unique_ptr<a11y::AtspiServer> server_;
};

} // namespace vb
