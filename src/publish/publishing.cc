// Publishing, clean-up and results: gathers the finished pages into htm_out,
// deletes the working files and folders and shows the results screen.
#include "publish/publishing.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/ascii.h"
#include "common/io.h"
#include "common/numbers.h"
#include "services/commands.h"
#include "services/console.h"
#include "services/constants.h"
#include "services/folders.h"
#include "services/key_prompt.h"
#include "services/page_layout.h"
#include "services/progress.h"

namespace docbase {
namespace {

// The pages go into htm_out and are deleted from the program folder right
// after, so each is moved rather than copied: the same files end in the same
// places. A page that cannot be moved stays where it is.
Status Publish(std::string_view name) {
  std::string from = ResolveName(name);
  return MoveFileTo(from, JoinPath("htm_out", name));
}

}  // namespace

Flow PrepareDocumentBase() {
  // The document base goes into a folder of ours, emptied.
  Status s = RemoveFolderLink("htm_out");
  if (s.ok() && !FolderPresent("htm_out", PresenceListing::kBareDir01)) {
    s = MakeFolder("htm_out");
  }
  if (s.ok()) s = EmptyFolder("htm_out");
  if (!s.ok()) return EndRun(s);
  return Flow::Go();
}

Flow RunPublishing(RunState& state) {
  Console& console = *state.console;
  // The rendered pages and the key-word index and search pages are in
  // htm_out already; the rest joins them. A page that is not published
  // whole ends the run before anything is deleted.
  Status s;
  auto written = [&](std::string_view page) {
    return std::binary_search(state.published.begin(), state.published.end(), page);
  };

  {
    std::vector<std::string> lines;
    s = ReadLines("dir_02.txt", &lines);
    if (!s.ok()) return EndRun(s);
    for (std::string& name : lines) {
      AsciiLowerInPlace(&name);
      if (!Contains(name, ".htm")) continue;
      if (written(TrimBlanks(name))) continue;
      s = Publish(TrimBlanks(name));
      if (!s.ok()) return EndRun(s);
    }
  }
  // Exactly the index and search pages of the run's groups: a rewritten
  // copy of a text named like s_x.txt must not join the document base.
  std::vector<std::string> site_pages = {"files_list.htm"};
  for (long g = 1; g <= state.page_groups; ++g) site_pages.push_back("i_" + Decimal(g) + ".htm");
  for (size_t part = 0; part < IndexPartCount(state); ++part) {
    site_pages.push_back(IndexPartFileName(part));
  }
  for (long g = 1; g <= state.page_groups; ++g) site_pages.push_back("s_" + Decimal(g) + ".htm");
  for (const std::string& page : site_pages) {
    if (written(page)) continue;
    s = Publish(page);
    if (!s.ok()) return EndRun(s);
  }
  // A page that could not be published must not be deleted with the working
  // files: the driver reports the failed write and the run ends here.
  if (!WriteError().empty()) return Flow::Go();

  // The clean-up: the document base is whole, so what cannot be deleted is
  // only named on standard error and left to the next run.
  if (!state.options.keep_work) {
    DeleteFiles("", "*.htm*").IgnoreError();
    DeleteFiles("", "*.list").IgnoreError();
    if (ListBare("", "*.txt", "dir_01.txt").ok()) {
      DeleteListedFiles("", "dir_01.txt", ListedAs::kName, false).IgnoreError();
    }

    RemoveFolderTree("htm_in");
    RemoveFolderTree(JoinPath("htm_ndx", "htm_in"));
    RemoveFolderTree("htm_ndx");
    RemoveFolderTree("htm_wrk");
    RemoveFolderTree("txt_wrk");
    RemoveFolderTree(kWorkFolder);
  }

  Progress(state, 100);
  // A page too large for a browser is named on standard error, right above
  // the results screen, where a console window still shows it.
  std::string hint = LargePageHint(state);
  if (!hint.empty()) {
    console.Flush();
    std::fflush(stdout);
    hint += "\r\n";
    std::fwrite(hint.data(), 1, hint.size(), stderr);
    std::fflush(stderr);
  }
  console.Line("");
  console.Line("============ INDEXING RESULTS ===========");
  console.Line("");
  console.Line("Indexing is done.");
  console.Line("");
  console.Line("view subfolder: \\htm_out");
  console.Line("view files: page*.htm, index*.htm, i_*.htm, s_*.htm");
  console.Line("You can access the index of all words by double-clicking on any word.");
  console.Line(std::string("details: ") + std::string(kMakerAddress));
  console.Line("");
  return KeyPrompt(state, PromptForm::kAnyKey, {"<...> any key to continue and end"},
                   kExitDone);
}

}  // namespace docbase
