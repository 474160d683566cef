/*
 * Keeps a set as one 32-bit mask, so adding, removing and comparing are single integer operations.
 */
#pragma once
// TFlags: a set of bit-valued flags of one enumeration (component states, owner-draw states).
#include <cstdint>
#include <initializer_list>

namespace vb {

template <class Flag>
class TFlags {
public:
    constexpr TFlags() = default;
    // Not explicit, so a single flag can be passed where a set is expected.
    constexpr TFlags(Flag f) : bits_(bit(f)) {}
    constexpr TFlags(std::initializer_list<Flag> flags) {
        for (Flag f : flags) Include(f);
    }
    constexpr bool Contains(Flag f) const { return (bits_ & bit(f)) != 0; }
    constexpr void Include(Flag f) { bits_ |= bit(f); }
    constexpr void Exclude(Flag f) { bits_ &= ~bit(f); }
    constexpr std::uint32_t Bits() const { return bits_; }
    constexpr bool Empty() const { return bits_ == 0; }
    friend constexpr bool operator==(TFlags, TFlags) = default;

private:
    // The enumerator's value is the mask itself, not a bit position: 4 means the third bit.
    static constexpr std::uint32_t bit(Flag f) { return static_cast<std::uint32_t>(f); }
    std::uint32_t bits_ = 0;
};

} // namespace vb
