// Names quoted for messages so that they cannot break a line or move the terminal's cursor.
#include "support/quoting.h"

#include <gtest/gtest.h>

namespace cutweave {
namespace {

TEST(Quoting, ShowsControlCharactersAsEscapes) {
  EXPECT_EQ(Quoted("scenes list.txt"), "\"scenes list.txt\"");
  EXPECT_EQ(Quoted("a\nb\r\tc\x1b[2Jd\x7f"), "\"a\\nb\\r\\tc\\x1b[2Jd\\x7f\"");
  EXPECT_EQ(Quoted("caf\xc3\xa9"), "\"caf\xc3\xa9\"") << "bytes of UTF-8 stay as they are";
  EXPECT_EQ(Quoted(""), "\"\"");
}

}  // namespace
}  // namespace cutweave
