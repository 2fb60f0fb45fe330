// The real executable on collections of bad input: every run ends with
// status 0, the document base holds one numbered page per text plus the
// promotional page, every text's marker word stands on exactly one page,
// and txt_in is left exactly as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "bad_input_fixtures.h"
#include "e2e_util.h"
#include "test_util.h"

namespace docbase_e2e {
namespace {

using docbase_test::ListDir;
using docbase_test::ReadFile;
using docbase_test::TempDir;

// The words of a rendered page: the text of each word span.
void CollectWords(const std::string& page, const std::string& name,
                  std::unordered_map<std::string, std::set<std::string>>* pages_of) {
  static const std::string kOpen = "<span id=\"id";
  static const std::string kWordStart = "window.event.cancelbubble = true;\">";
  static const std::string kClose = "</span>";
  size_t at = 0;
  while ((at = page.find(kOpen, at)) != std::string::npos) {
    size_t end = page.find("\r\n", at);
    if (end == std::string::npos) end = page.size();
    size_t word = page.find(kWordStart, at);
    if (word != std::string::npos && word < end &&
        page.compare(end - kClose.size(), kClose.size(), kClose) == 0) {
      word += kWordStart.size();
      auto it = pages_of->find(page.substr(word, end - kClose.size() - word));
      if (it != pages_of->end()) it->second.insert(name);
    }
    at = end;
  }
}

}  // namespace

void PrintTo(const BadInput& input, std::ostream* os) { *os << input.name; }

namespace {

class BadInputTest : public testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, GivesACompleteDocumentBase) {
  const BadInput& input = GetParam();
  TempDir dir;
  std::string txt_in = dir.File("txt_in");
  fs::create_directory(txt_in);
  std::vector<std::string> markers;
  input.make(txt_in, &markers);
  const size_t texts = ListDir(txt_in).size();
  const auto before = Snapshot(txt_in);

  RunResult r = RunToEnd(Unattended(dir.path()));

  ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0)
                         << r.err.substr(0, 2000);
  EXPECT_TRUE(r.Says("\r\nprocessed 100%\r\n"));
  EXPECT_EQ(Snapshot(txt_in), before) << "txt_in was changed";

  std::string htm_out = dir.File("htm_out");
  EXPECT_EQ(NumberedPages(htm_out), texts + 1);
  for (const char* page : {"files_list.htm", "index.htm", "i_1.htm", "s_1.htm"}) {
    EXPECT_TRUE(docbase_test::Exists(htm_out + "/" + page)) << page;
  }

  std::unordered_map<std::string, std::set<std::string>> pages_of;
  for (const std::string& m : markers) pages_of[m];
  unsigned long long output_bytes = 0;
  for (const std::string& name : ListDir(htm_out)) {
    output_bytes += fs::file_size(htm_out + "/" + name);
    if (name.rfind("page_", 0) == 0) {
      CollectWords(ReadFile(htm_out + "/" + name), name, &pages_of);
    }
  }
  for (const std::string& m : markers) {
    EXPECT_EQ(pages_of[m].size(), 1u) << m;
  }
  if (input.max_output_bytes != 0) {
    EXPECT_LE(output_bytes, input.max_output_bytes);
  }

  // Nothing of the run is left in the program folder but the document
  // base, the texts, the last listing and the marker.
  EXPECT_EQ(ListDir(dir.path()),
            (std::vector<std::string>{".docbase", "dir_01.txt", "htm_out", "txt_in"}));
}

INSTANTIATE_TEST_SUITE_P(Collections, BadInputTest, testing::ValuesIn(BadInputs()),
                         [](const testing::TestParamInfo<BadInput>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace docbase_e2e
