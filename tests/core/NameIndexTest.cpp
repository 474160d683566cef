// The name index spreads names by a keyed hash: names made to share their places under a hash
// anyone can compute do not share them here, so finding each stays a probe or two.
#include "platform/core/Object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vb {
namespace {

// Plain FNV-1a of the lower-cased name, placed as the index places a hash in 2048 slots: what an
// unkeyed index would do, and what a prepared file can aim at.
std::size_t plainHome(const std::string& name) {
    std::uint64_t h = 14695981039346656037ull;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        h = (h ^ (u >= 'A' && u <= 'Z' ? u + 32u : u)) * 1099511628211ull;
    }
    return static_cast<std::size_t>((h * 0x9E3779B97F4A7C15ull) >> (64 - 11));
}

TEST(NameIndex, NamesAimedAtOneSlotAreSpread) {
    // A thousand names that all have slot 0 under the plain hash.
    std::vector<std::unique_ptr<TComponent>> components;
    for (long i = 0; components.size() < 1000; ++i) {
        const std::string name = "N" + std::to_string(i);
        if (plainHome(name) != 0) continue;
        components.push_back(std::make_unique<TComponent>(nullptr));
        components.back()->SetName(name);
    }
    object_detail::TNameIndex index;
    index.Reserve(components.size());
    ASSERT_EQ(index.Capacity(), 2048u);
    for (const auto& c : components) index.Insert(c.get());
    std::size_t probes = 0;
    for (const auto& c : components) {
        ASSERT_EQ(index.Find(c->Name()), c.get());
        probes += index.Probes(c->Name());
    }
    // Lined up behind one slot they would take half a million; spread, a few thousand.
    EXPECT_LT(probes, 5000u);
}

} // namespace
} // namespace vb
