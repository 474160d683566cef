// Every test of this program draws into bitmaps without a desktop, so each gets a drawing state
// of its own, as a desktop would give it: made before the test's fixture, freed after it.
#include "platform/gdi/DrawingState.h"

#include <gtest/gtest.h>

#include <memory>

namespace vb {
namespace {

class DrawingStateForEachTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { state_ = std::make_unique<DrawingState>(); }
    void OnTestEnd(const testing::TestInfo&) override { state_.reset(); }

    std::unique_ptr<DrawingState> state_;
};

// The listeners own what is appended to them.
const bool kRegistered = (testing::UnitTest::GetInstance()->listeners().Append(new DrawingStateForEachTest), true);

} // namespace
} // namespace vb
