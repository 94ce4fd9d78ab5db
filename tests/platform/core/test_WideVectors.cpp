/*
 * Checks that LeaveWideVectors ends a use of the upper vector halves.
 */
#include <gtest/gtest.h>

#include "platform/core/WideVectors.h"
#include "support/VectorState.h"

#if defined(__x86_64__) && defined(__GNUC__)
TEST(WideVectors, LeavingClearsTheUpperHalvesThatFourWideCodeLeftInUse)
{
    if (!vectorstate::Tells()) GTEST_SKIP() << "the processor has no four-wide vectors or cannot tell their state";
    vectorstate::UseUpperHalves();
    // Without this the last check could pass with nothing to clear.
    ASSERT_TRUE(vectorstate::UpperHalvesInUse());
    LeaveWideVectors();
    EXPECT_FALSE(vectorstate::UpperHalvesInUse());
}
#endif
