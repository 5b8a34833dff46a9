// The lines of one request: kept in order and read back by index, from a
// few pairs up to many more than are kept in place.
#include "source/tLinePairs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using nQORPXITRM_4_0_1::tLinePair;
using nQORPXITRM_4_0_1::tLinePairs;

TEST(tLinePairs, KeepsEveryPairInOrderAtEverySize)
{
    const size_t l_Counts[] = {0, 1, 31, 32, 33, 64, 200};
    for (size_t l_Count : l_Counts) {
        SCOPED_TRACE(std::to_string(l_Count) + " pairs");
        tLinePairs l_Pairs;
        for (size_t l_Index = 0; l_Index < l_Count; ++l_Index) {
            l_Pairs.push(tLinePair(l_Index / 8, static_cast<int32_t>(l_Index % 8)));
        }
        ASSERT_EQ(l_Count, l_Pairs.size());
        EXPECT_EQ(l_Count == 0, l_Pairs.empty());
        for (size_t l_Index = 0; l_Index < l_Count; ++l_Index) {
            EXPECT_EQ(l_Index / 8, l_Pairs[l_Index].first) << "pair " << l_Index;
            EXPECT_EQ(static_cast<int32_t>(l_Index % 8), l_Pairs[l_Index].second) << "pair " << l_Index;
        }
    }
}

} // namespace
