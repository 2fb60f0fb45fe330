#include "common/binary_io.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "test_util.h"

using namespace docbase;
using docbase_test::TempDir;
using docbase_test::WriteFile;

namespace {

// Three records of a 4-byte number and a 2-byte tag, read back whole.
TEST(BinaryReader, ReadsWholeRecordsAndEndsCleanly) {
  TempDir dir;
  const std::string path = dir.File("records.bin");
  BinaryWriter out;
  ASSERT_TRUE(out.Open(path));
  for (uint32_t n : {7u, 8u, 9u}) {
    out.Write(&n, sizeof n);
    out.Write("ab", 2);
  }
  ASSERT_TRUE(out.Close().ok());

  BinaryReader in(5);  // smaller than a record: every record crosses a refill
  ASSERT_TRUE(in.Open(path));
  uint32_t n;
  std::string_view tag;
  std::string seen;
  while (in.Get32(&n)) {
    ASSERT_TRUE(in.View(2, &tag));
    seen += std::to_string(n) + std::string(tag) + " ";
  }
  EXPECT_EQ(seen, "7ab 8ab 9ab ");
  EXPECT_TRUE(in.status().ok()) << in.status().message();
}

// A file that ends inside the bytes asked for was cut short: the read fails
// with the file's name, whether the end comes in the file or at the limit
// of a slice.
TEST(BinaryReader, EndInsideARecordIsAFailure) {
  TempDir dir;
  const std::string path = dir.File("cut.bin");
  WriteFile(path, std::string("\x01\x00\x00\x00\x02\x00", 6));
  struct Case {
    const char* name;
    uint64_t offset, limit;
    size_t ask;
  } cases[] = {{"file ends", 0, UINT64_MAX, 8}, {"slice ends", 0, 3, 4}, {"from the middle", 4, UINT64_MAX, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BinaryReader in;
    ASSERT_TRUE(in.Open(path));
    in.Seek(c.offset, c.limit);
    char buf[8];
    EXPECT_FALSE(in.Read(buf, c.ask));
    EXPECT_FALSE(in.status().ok());
    EXPECT_NE(in.status().message().find("cut.bin"), std::string::npos) << in.status().message();
  }
  // Asking at the very end is the end, not a failure.
  BinaryReader in;
  ASSERT_TRUE(in.Open(path));
  char buf[6];
  EXPECT_TRUE(in.Read(buf, 6));
  EXPECT_FALSE(in.Read(buf, 1));
  EXPECT_TRUE(in.status().ok());
}

}  // namespace
