#include "common/blob_store.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_util.h"

namespace docbase {
namespace {

// Blobs of every size (an empty one, one larger than the reader's buffer)
// come back whole in any order, through readers of their own; a new Begin
// forgets the old blobs.
TEST(BlobStore, GivesEveryBlobBackByItsNumber) {
  docbase_test::TempDir dir;
  BlobStore store(dir.File("pages.bin"));
  std::vector<std::string> blobs = {"first\r\n", "", std::string(300000, 'x') + "end", "last"};
  ASSERT_TRUE(store.Begin().ok());
  for (size_t i = 0; i < blobs.size(); ++i) EXPECT_EQ(store.Add(blobs[i]), i);
  ASSERT_TRUE(store.End().ok());
  EXPECT_EQ(store.size(), blobs.size());

  std::string got;
  {
    BlobStore::Reader a(store), b(store);
    for (uint32_t n : {3u, 0u, 2u, 1u, 0u}) {
      ASSERT_TRUE(a.Read(n, &got)) << n;
      EXPECT_EQ(got, blobs[n]) << n;
      ASSERT_TRUE(b.Read(3 - n, &got)) << n;
      EXPECT_EQ(got, blobs[3 - n]) << n;
    }
    EXPECT_FALSE(a.Read(4, &got));
    EXPECT_EQ(got, "");
  }

  ASSERT_TRUE(store.Begin().ok());
  store.Add("again");
  ASSERT_TRUE(store.End().ok());
  {
    BlobStore::Reader c(store);
    ASSERT_TRUE(c.Read(0, &got));
    EXPECT_EQ(got, "again");
    EXPECT_FALSE(c.Read(1, &got));
  }

  // Readers closed (Windows deletes no open file), the store goes.
  store.Remove();
  EXPECT_FALSE(docbase_test::Exists(dir.File("pages.bin")));
}

// A file gone before it is read back is a failed read, not an empty blob.
TEST(BlobStore, AMissingFileIsAFailedRead) {
  docbase_test::TempDir dir;
  BlobStore store(dir.File("pages.bin"));
  ASSERT_TRUE(store.Begin().ok());
  store.Add("bytes");
  ASSERT_TRUE(store.End().ok());
  store.Remove();
  BlobStore::Reader reader(store);
  std::string got;
  EXPECT_FALSE(reader.Read(0, &got));
  EXPECT_FALSE(reader.status().ok());
}

}  // namespace
}  // namespace docbase
