#pragma once
// Internals shared by the bar pipeline, the window decoration and the item painters. Not part of
// the unit's public surface.
#include "components/Velbrant.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <utility>

namespace vb::painting {

// The integer nearest to N / 2 - 0.5; an exact half goes to the even neighbour. Text is centred
// with it: a slack of 10 pixels shifts by 4, a slack of 11 by 5.
constexpr std::int64_t RoundedHalf(std::int64_t N) {
    if (N % 2 != 0) return (N - 1) / 2; // N - 1 is even, so the division is exact
    const std::int64_t m = N / 2;       // (N - 1) / 2 lies halfway between m - 1 and m
    return m % 2 == 0 ? m : m - 1;
}

// The first tile position at or below 0, in closed form: Start lowered by Step while it is above
// 0. A Start at or below 0 comes back unchanged. A Step of 0 or less would never finish the
// lowering, so Start comes back unchanged then too.
constexpr std::int64_t TileStartWide(std::int64_t Step, std::int64_t Start) {
    if (Step <= 0 || Start <= 0) return Start;
    const std::int64_t rest = Start % Step;
    return rest == 0 ? 0 : rest - Step;
}

// The first position of a row of tiles of size Step, starting at Start, whose tile reaches past
// 0. Tiles before it lie wholly at negative coordinates and change no pixel of a buffer.
constexpr std::int64_t FirstVisibleTile(std::int64_t Step, std::int64_t Start) {
    if (Step <= 0 || Start + Step > 0) return Start;
    return Start + ((-Start) / Step) * Step;
}

// Runs a clean-up step on every exit of a scope.
template <class F>
class OnExit {
public:
    explicit OnExit(F Action) : f_(std::move(Action)) {}
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;
    ~OnExit() { f_(); }

private:
    F f_;
};

// The side the bar is drawn on: Side, mirrored in a mirrored (right-to-left) menu, whose items
// stand mirrored too. The bar's contents, its caption included, are painted as they are.
TSide BarSideIn(const TKvBar* Bar, const TMenu* Menu);

} // namespace vb::painting
