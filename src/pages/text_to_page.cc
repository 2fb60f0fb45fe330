// Text-to-page conversion: every text of txt_in is read once, whole, into
// its page lines; the renamings that give the texts clean and distinct names
// are worked out on the names alone, with the messages the file commands
// would give; the pages' lines go into one working file. txt_in itself is
// only read.
#include "pages/text_to_page.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "common/ascii.h"
#include "common/io.h"
#include "common/numbers.h"
#include "pages/text_encoding.h"
#include "services/commands.h"
#include "services/console.h"
#include "services/folders.h"
#include "services/key_prompt.h"

namespace docbase {
namespace {

// The pieces of a name split at its first ".txt" (any letter case); a name
// without one is all stem.
struct TextName {
  std::string_view stem;
  std::string_view rest;
};

TextName SplitAtTxt(std::string_view name) {
  size_t pos = FindIgnoreCase(name, ".txt");
  if (pos == std::string_view::npos) return {name, std::string_view()};
  return {name.substr(0, pos), name.substr(pos)};
}

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z');
}

// A stem that would give a page named like a numbered page, like the
// promotional page, or like the rewritten copy of the first numbered page.
bool NeedsFilePrefix(std::string_view stem) {
  std::string lower = AsciiLower(stem);
  std::string_view l = lower;
  return l.starts_with("page_") || l.starts_with("f_promote") || l == "page";
}

// A stem that a refused rename has left and that cannot stand: it names a
// page like the numbered pages or the promotional page, or it holds a line
// break, which would split the lines of the page listings.
bool StemCannotStand(std::string_view stem) {
  return NeedsFilePrefix(stem) ||
         stem.find_first_of("\r\n") != std::string_view::npos;
}

// The lower-cased page name of a stem: the key under which page names are
// compared.
std::string PageKey(std::string_view stem) {
  std::string key = AsciiLower(stem);
  key += ".htm";
  return key;
}

// Reads a whole text into `bytes`. `why` says what failed, empty when the
// text was read to its end; `bytes` then holds what could be read.
void ReadText(const std::string& path, uintmax_t size, std::string* bytes, std::string* why) {
  bytes->clear();
  why->clear();
  // Room for the whole text at once: grown piece by piece, a large text
  // would stand in memory twice and more while its buffer moves.
  size_t expected = size < (uintmax_t{1} << 40) ? static_cast<size_t>(size) : 0;
  bytes->reserve(expected + 1);
  CountFileOpened();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    *why = std::strerror(errno);
    return;
  }
  std::setvbuf(f, nullptr, _IONBF, 0);
  // Read straight into the buffer: the whole text at once as listed, then
  // in pieces for a text that grew since (one more byte shows the end).
  constexpr size_t kPiece = 256 * 1024;
  for (;;) {
    size_t used = bytes->size();
    size_t room = used < expected ? expected - used + 1 : kPiece;
    bytes->resize(used + room);
    size_t n = std::fread(bytes->data() + used, 1, room, f);
    bytes->resize(used + n);
    if (n < room) {
      if (std::ferror(f)) *why = std::strerror(errno);
      break;
    }
  }
  CountBytesRead(bytes->size());
  std::fclose(f);
}

// The console lines about texts that are not UTF-8 or not wholly
// converted: at most kShownNotes named, then how many more there are.
struct TextNotes {
  static constexpr size_t kShownNotes = 20;
  std::vector<std::string> shown;
  long more = 0;
  void Add(std::string note) {
    if (note.empty()) return;
    if (shown.size() < kShownNotes) {
      shown.push_back(std::move(note));
    } else {
      ++more;
    }
  }
};

// Writes the notes on standard error, after what standard output holds.
void ShowNotes(Console& console, const TextNotes& notes) {
  if (notes.shown.empty()) return;
  console.Flush();
  std::fflush(stdout);
  std::string lines;
  for (const std::string& note : notes.shown) lines += note + "\r\n";
  if (notes.more > 0) {
    lines += "... and " + Decimal(notes.more) + " more text" + (notes.more > 1 ? "s" : "") +
             " like these\r\n";
  }
  std::fwrite(lines.data(), 1, lines.size(), stderr);
  std::fflush(stderr);
}

// The texts of txt_in read one by one: each text's page lines go into the
// store. A folder named like a text is passed over; anything else that is
// not a plain file (a named pipe, a device) is never opened, since reading it
// could wait or go on forever. A text that cannot be opened or read to its
// end keeps what could be read, and a console line names it. The page is
// made of the bytes PageInputOf gives (no byte-order mark, UTF-16 and, with
// `code_page`, texts that are not UTF-8 converted); what it says about a
// text's encoding goes to `notes`.
struct ListedText {
  std::string name;  // as txt_in lists it
  uint32_t lines;
};

Status ReadTexts(Console& console, int code_page, BlobStore* store,
                 std::vector<ListedText>* texts, TextNotes* notes) {
  namespace fs = std::filesystem;
  std::string from = ResolveName("txt_in");
  std::string bytes, converted, lines, why;
  for (std::string& name : MatchingEntries(from, "*.txt")) {
    std::error_code ec;
    std::string src = JoinPath(from, name);
    fs::file_status st = fs::status(NativePath(src), ec);
    if (fs::is_directory(st)) continue;
    bytes.clear();
    if (!fs::exists(st)) {
      why = "there is no such file";
    } else if (!fs::is_regular_file(st)) {
      why = "it is not a plain file";
    } else {
      ReadText(src, fs::file_size(NativePath(src), ec), &bytes, &why);
    }
    lines.clear();
    PageInput input = PageInputOf(bytes, code_page, JoinPath("txt_in", name), &converted);
    long count = AppendPageLines(input.bytes, &lines);
    notes->Add(std::move(input.note));
    if (!why.empty()) {
      console.Line("cannot read " + JoinPath("txt_in", name) + ": " + why +
                   (count > 0 ? "; its page ends where the reading failed"
                              : "; its page stays empty"));
    }
    texts->push_back({std::move(name), store->Add(lines)});
  }
  return store->End();
}

// The names of the texts' copies as the renamings leave them, each with the
// text it names, in listing order once sorted.
class TextNames {
 public:
  explicit TextNames(std::vector<ListedText> texts) : texts_(std::move(texts)) {
    for (const ListedText& t : texts_) lower_.insert(AsciiLower(t.name));
    Sort();
  }
  void Sort() {
    std::stable_sort(texts_.begin(), texts_.end(), [](const ListedText& a, const ListedText& b) {
      return ListingLess(a.name, b.name);
    });
  }
  std::vector<ListedText>& texts() { return texts_; }
  std::vector<std::string> names() const {
    std::vector<std::string> names;
    names.reserve(texts_.size());
    for (const ListedText& t : texts_) names.push_back(t.name);
    return names;
  }
  // Renames text i as the rename command would in the copies' folder: a new
  // name that another copy has, letter case ignored, changes nothing and is
  // said on standard error.
  Status Rename(size_t i, const std::string& new_name) {
    std::string& name = texts_[i].name;
    std::string shown = JoinPath("txt_wrk", name);
    std::string lower = AsciiLower(new_name);
    if (new_name.empty() || lower_.count(lower) != 0) {
      Complain("Cannot rename " + shown + ": " + new_name + " exists already.");
      return Status::Failed(FailureCause::kExists,
                            "cannot rename " + shown + ": " + new_name + " exists already");
    }
    lower_.erase(AsciiLower(name));
    lower_.insert(std::move(lower));
    name = new_name;
    return Status();
  }

 private:
  std::vector<ListedText> texts_;
  std::unordered_set<std::string> lower_;
};

// One renaming pass: every listed name whose clean name differs from it as
// listed is renamed to the clean name (a rename onto an existing name does
// nothing).
void RenamingPass(TextNames& names) {
  for (size_t i = 0; i < names.texts().size(); ++i) {
    const std::string& name = names.texts()[i].name;
    std::string clean = CleanTextName(TrimBlanks(name));
    if (clean != name) names.Rename(i, clean).IgnoreError();
  }
  names.Sort();
}

// Makes `folder` when it is missing; a link in its place is removed first,
// so that the page set never lands outside the program folder.
Status EnsureFolder(std::string_view folder) {
  Status s = RemoveFolderLink(folder);
  if (s.ok() && !IsFolder(folder)) s = MakeFolder(folder);
  return s;
}

}  // namespace

std::string CleanTextName(std::string_view name) {
  TextName parts = SplitAtTxt(name);
  std::string clean(TrimBlanks(parts.stem));
  for (char& c : clean) {
    if (!IsAsciiAlnum(c)) c = '_';
  }
  if (NeedsFilePrefix(clean)) clean.insert(0, "file_");
  clean.append(parts.rest);
  return clean;
}

std::string PageNameOf(std::string_view listed_name) {
  std::string page(SplitAtTxt(TrimBlanks(listed_name)).stem);
  page += ".htm";
  return page;
}

std::vector<std::string> DistinctTextNames(const std::vector<std::string>& listed) {
  // Every page name that a listed text has, so that a number given to a
  // later text never takes the page name of another text.
  std::unordered_set<std::string> held;
  for (const std::string& name : listed) {
    held.insert(PageKey(SplitAtTxt(TrimBlanks(name)).stem));
  }
  std::unordered_set<std::string> taken;
  std::vector<std::string> result;
  result.reserve(listed.size());
  for (const std::string& name : listed) {
    TextName parts = SplitAtTxt(TrimBlanks(name));
    bool unfit = StemCannotStand(parts.stem);
    if (!unfit) {
      std::string key = PageKey(parts.stem);
      if (taken.insert(key).second) {
        result.push_back(name);
        continue;
      }
    }
    // An unfit stem is replaced by its clean form, which always stands.
    std::string base(parts.stem);
    if (unfit) {
      std::string clean = CleanTextName(TrimBlanks(name));
      base.assign(SplitAtTxt(clean).stem);
    }
    std::string stem = base;
    std::string key = PageKey(stem);
    for (long k = 2; taken.count(key) != 0 || held.count(key) != 0; ++k) {
      stem = base + "_" + Decimal(k);
      key = PageKey(stem);
    }
    taken.insert(key);
    stem.append(parts.rest);
    result.push_back(std::move(stem));
  }
  return result;
}

long AppendPageLines(std::string_view text, std::string* lines) {
  // A line end grows by a byte at most (LF or CR to CR LF), the last line
  // by two; trimmed blanks only shrink. Reserved once, a large text's
  // lines are never moved while they grow.
  size_t ends = static_cast<size_t>(std::count(text.begin(), text.end(), '\n') +
                                    std::count(text.begin(), text.end(), '\r'));
  lines->reserve(lines->size() + text.size() + ends + 2);
  LineCursor cursor(text);
  std::string_view line;
  long count = 0;
  while (cursor.Next(&line)) {
    lines->append(TrimTrailingBlanks(line));
    lines->append("\r\n");
    ++count;
  }
  return count;
}

void AppendTextPageHead(std::string_view page_name, std::string* page) {
  page->append(
      "<HTML>\r\n<head>\r\n"
      "<meta http-equiv=\"content-type\"  content=\"text/HTML; charset=utf-8\">\r\n"
      "<title>\r\nhtm_wrk\\");
  page->append(page_name);
  page->append("\r\n</title>\r\n</head>\r\n<body>\r\n<pre>\r\n");
}

void AppendTextPageTail(std::string* page) { page->append("</pre>\r\n</body>\r\n</html>\r\n"); }

Flow RunTextToPage(RunState& state, TextPages* texts) {
  Console& console = *state.console;

  texts->pages.clear();
  Status s = texts->lines.Begin();
  std::vector<ListedText> listed;
  TextNotes notes;
  if (s.ok()) s = ReadTexts(console, state.options.input_code_page, &texts->lines, &listed, &notes);
  if (!s.ok()) return EndRun(s);

  // The clean names; the text's own rule runs twice.
  TextNames names(std::move(listed));
  RenamingPass(names);
  RenamingPass(names);

  // Every text gets a page name of its own, letter case ignored: a rename
  // that fails here would let two texts share one page.
  std::vector<std::string> before = names.names();
  std::vector<std::string> final_names = DistinctTextNames(before);
  for (size_t i = 0; i < before.size(); ++i) {
    if (final_names[i] == before[i]) continue;
    s = names.Rename(i, final_names[i]);
    if (!s.ok()) return EndRun(s);
  }
  names.Sort();
  for (const ListedText& t : names.texts()) texts->pages.push_back({PageNameOf(t.name), t.lines});

  // The pages as a listing of their folder shows them, beside whatever
  // else an earlier run left there.
  std::vector<std::string> shown = MatchingEntries("htm_wrk", "*.htm");
  for (const TextPages::Page& page : texts->pages) shown.push_back(page.name);
  std::stable_sort(shown.begin(), shown.end(),
                   [](const std::string& a, const std::string& b) { return ListingLess(a, b); });
  ShowNotes(console, notes);
  console.Line("----- dir htm_wrk -----");
  for (const std::string& name : shown) console.Line(name);
  console.Line("");
  console.Line("-----------------------");
  console.Line("number of files = " + Decimal(state.input_files));
  console.Line("");
  Flow flow = KeyPrompt(state, PromptForm::kTwoChoice,
                        {"<1> continue", "<2> end"}, kExitDone);
  if (flow.ended) return flow;
  console.Line("");

  // htm_in and its second copy, present and empty: the page set takes the
  // pages from the store, and the promotional page joins htm_in later.
  std::string ndx_in = JoinPath("htm_ndx", "htm_in");
  s = EnsureFolder("htm_in");
  if (s.ok()) s = DeleteEachFile("htm_in", "*.*");
  if (s.ok()) s = EnsureFolder("htm_ndx");
  if (s.ok()) s = EnsureFolder(ndx_in);
  if (s.ok()) s = DeleteEachFile(ndx_in, "*.*");
  if (!s.ok()) return EndRun(s);
  if (texts->pages.empty()) {
    // No page to copy on: the copies say so.
    Complain("No file to copy matches " + JoinPath("htm_wrk", "*.htm") + ".");
    Complain("No file to copy matches " + JoinPath("htm_in", "*.htm") + ".");
  }
  return Flow::Go();
}

}  // namespace docbase
