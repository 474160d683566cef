#pragma once
// A private message bus for a test: dbus-daemon with the session configuration, started without a
// shell on a socket of its own and ended when the object goes.
#include <string>

namespace vb::test {

class PrivateBus {
public:
    // Raises std::runtime_error when the daemon cannot be started.
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const std::string& Address() const { return address_; }
    // Ends the daemon now (the connections to it are lost).
    void Stop();

private:
    int pid_ = -1;
    std::string address_;
};

} // namespace vb::test
