#include "cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437, FrameCharactersBecomeSingleBytes) {
  EXPECT_EQ(Utf8_To_Cp437("╔═╗║╟─┬╢│┼╚╧╝ ok"),
            "\xc9\xcd\xbb\xba\xc7\xc4\xc2\xb6\xb3\xc5\xc8\xcf\xbc ok");
}

}  // namespace
