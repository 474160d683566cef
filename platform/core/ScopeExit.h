#pragma once
// Runs a clean-up when the scope it guards ends, on every exit, exceptions included: a flag put
// back, a handle given up, a handler restored. The clean-up must not throw.
#include <utility>

namespace vb {

template <class F>
class ScopeExit {
public:
    explicit ScopeExit(F cleanUp) : cleanUp_(std::move(cleanUp)) {}
    ~ScopeExit() { cleanUp_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F cleanUp_;
};

} // namespace vb
