// Text-to-page conversion: the texts of txt_in are copied to txt_wrk, given
// clean names, written as simple pre-formatted pages into htm_wrk and copied
// on to htm_in and htm_ndx/htm_in. txt_in itself is only read.
#include "pages/text_to_page.h"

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

constexpr std::string_view kTextList = "txt_wrk.list";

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

// Reads the whole of `path` into `raw` (reused from text to text); 0, or
// the error number of a failed open or read, after which `raw` holds what
// could be read.
int ReadWholeText(const std::string& path, std::string* raw) {
  constexpr size_t kPiece = 64 * 1024;
  raw->clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return errno != 0 ? errno : EIO;
  std::setvbuf(f, nullptr, _IONBF, 0);
  for (;;) {
    size_t used = raw->size();
    raw->resize(used + kPiece);
    size_t n = std::fread(raw->data() + used, 1, kPiece, f);
    raw->resize(used + n);
    if (n < kPiece) break;
  }
  int error = std::ferror(f) ? (errno != 0 ? errno : EIO) : 0;
  std::fclose(f);
  CountBytesRead(raw->size());
  return error;
}

// Writes the lines of `text` (ended by LF, CR LF or a lone CR, as a text's
// lines are read everywhere) to `out`; returns their number.
long WriteTextLines(std::string_view text, LineWriter& out) {
  long lines = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
    const char* limit = lf ? lf : end;
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', limit - p));
    const char* term = cr ? cr : lf;
    out.Line(std::string_view(p, (term ? term : end) - p));
    ++lines;
    if (term == nullptr) break;
    p = term + 1;
    if (*term == '\r' && p < end && *p == '\n') ++p;
  }
  return lines;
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

// Copies every text of txt_in into txt_wrk under its own name. The copy
// keeps names that differ only in letter case apart (a copy onto a case
// twin would lose one of the texts); txt_wrk holds no files at this point.
//
// A text is read whole and copied line by line: the conversion reads it by
// lines, so its page is the same, and a text that cannot be opened or read
// to its end (a link to nothing, a file whose reading fails) is noticed
// here, where it is read. Its copy holds what could be read, and a console
// line names it. A folder named like a text is passed over, as the
// interpreter's copy does; anything else that is not a plain file (a named
// pipe, a device) is never opened, since reading it could wait or go on
// forever. A copy that cannot be written is a write failure, which ends the
// run. The copy holds the bytes the page is made of (see PageInputOf): no
// byte-order mark, UTF-16 and, with `code_page`, texts that are not UTF-8
// converted; what the text road has to say about a text's encoding goes to
// `notes`.
void CopyTexts(Console& console, int code_page, TextNotes* notes) {
  namespace fs = std::filesystem;
  std::string from = ResolveName("txt_in");
  std::string to = ResolveName("txt_wrk");
  std::string raw;
  std::string converted;
  LineWriter out;
  for (const std::string& name : MatchingEntries(from, "*.txt")) {
    std::error_code ec;
    std::string src = JoinPath(from, name);
    fs::file_status st = fs::status(NativePath(src), ec);
    if (fs::is_directory(st)) continue;
    out.Open(JoinPath(to, name));
    std::string why;
    long lines = 0;
    if (!fs::exists(st)) {
      why = "there is no such file";
    } else if (!fs::is_regular_file(st)) {
      why = "it is not a plain file";
    } else {
      int error = ReadWholeText(src, &raw);
      if (error != 0) why = std::strerror(error);
      PageInput input = PageInputOf(raw, code_page, JoinPath("txt_in", name), &converted);
      lines = WriteTextLines(input.bytes, out);
      notes->Add(std::move(input.note));
    }
    out.Close();
    if (!why.empty()) {
      console.Line("cannot read " + JoinPath("txt_in", name) + ": " + why +
                   (lines > 0 ? "; its page ends where the reading failed"
                              : "; its page stays empty"));
    }
  }
  Discard("out_null.list").IgnoreError();
}

// The texts of txt_wrk in listing order. The listing file is written as the
// interpreter would; the names are taken from the folder itself, so that a
// name holding a line break is still one name.
std::vector<std::string> ListTexts() {
  ListBare("txt_wrk", "*.txt", std::string(kTextList)).IgnoreError();
  return MatchingEntries("txt_wrk", "*.txt");
}

// One renaming pass: every listed copy whose clean name differs from its
// name as listed is renamed to the clean name (a rename onto an existing
// name does nothing). Any other failure ends the run.
Status RenamingPass() {
  for (const std::string& name : ListTexts()) {
    std::string clean = CleanTextName(TrimBlanks(name));
    if (clean == name) continue;
    Status s = RenameFile("txt_wrk", name, clean).Ignoring({FailureCause::kExists});
    if (!s.ok()) return s;
  }
  return Status();
}

// Writes one page file: the head, the text's lines with their trailing
// blanks removed, the tail. `text` may be closed (an unreadable text); the
// pre block then stays empty. Returns the number of text lines.
long WritePage(LineReader& text, LineWriter& page, std::string_view page_name) {
  page.Line("<HTML>");
  page.Line("<head>");
  page.Line("<meta http-equiv=\"content-type\"  content=\"text/HTML; charset=utf-8\">");
  page.Line("<title>");
  page.Write("htm_wrk\\");
  page.Line(page_name);
  page.Line("</title>");
  page.Line("</head>");
  page.Line("<body>");
  page.Line("<pre>");
  std::string_view line;
  long lines = 0;
  while (text.Next(&line)) {
    page.Line(TrimTrailingBlanks(line));
    ++lines;
  }
  page.Line("</pre>");
  page.Line("</body>");
  page.Line("</html>");
  return lines;
}

// Converts every listed text of txt_wrk into its page in htm_wrk.
void ConvertTexts(Console& console) {
  LineReader text;
  text.set_record_failures(false);  // an unreadable text is named below
  LineWriter page;
  for (const std::string& name : ListTexts()) {
    std::string page_name = PageNameOf(name);
    std::string text_path = JoinPath("txt_wrk", name);
    bool opened = text.Open(text_path);
    page.Open(JoinPath("htm_wrk", page_name));
    long lines = WritePage(text, page, page_name);
    page.Close();
    if (!opened || text.failed()) {
      console.Line("cannot read " + text_path + ": the page " + page_name +
                   (lines > 0 ? " ends where the reading failed"
                              : " stays empty"));
    }
    text.Close();
  }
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

Flow RunTextToPage(RunState& state) {
  Console& console = *state.console;

  // The copies under clean names; the text's own rule runs twice.
  TextNotes notes;
  CopyTexts(console, state.options.input_code_page, &notes);
  for (int pass = 0; pass < 2; ++pass) {
    Status s = RenamingPass();
    if (!s.ok()) return EndRun(s);
  }

  // Every text gets a page name of its own, letter case ignored: a rename
  // that fails here would let two texts share one page.
  std::vector<std::string> names = ListTexts();
  std::vector<std::string> final_names = DistinctTextNames(names);
  for (size_t i = 0; i < names.size(); ++i) {
    if (final_names[i] == names[i]) continue;
    Status s = RenameFile("txt_wrk", names[i], final_names[i]);
    if (!s.ok()) return EndRun(s);
  }

  ConvertTexts(console);
  ShowNotes(console, notes);

  console.Line("----- dir htm_wrk -----");
  ShowBareListing(console, "htm_wrk", "*.htm");
  console.Line("");
  console.Line("-----------------------");
  console.Line("number of files = " + Decimal(state.input_files));
  console.Line("");
  Flow flow = KeyPrompt(state, PromptForm::kTwoChoice,
                        {"<1> continue", "<2> end"}, kExitDone);
  if (flow.ended) return flow;
  console.Line("");

  // The page set: htm_in and its second copy hold exactly the pages. An old
  // page that stays, or a page that is not copied, ends the run.
  std::string ndx_in = JoinPath("htm_ndx", "htm_in");
  Status s = EnsureFolder("htm_in");
  if (s.ok()) s = DeleteEachFile("htm_in", "*.*");
  if (s.ok()) s = CopyFiles("htm_wrk", "*.htm", "htm_in").Ignoring({FailureCause::kNoMatch});
  if (s.ok()) s = EnsureFolder("htm_ndx");
  if (s.ok()) s = EnsureFolder(ndx_in);
  if (s.ok()) s = DeleteEachFile(ndx_in, "*.*");
  if (s.ok()) s = CopyFiles("htm_in", "*.htm", ndx_in).Ignoring({FailureCause::kNoMatch});
  if (!s.ok()) return EndRun(s);
  Discard("out_null.list").IgnoreError();
  Discard("out_null.txt").IgnoreError();
  return Flow::Go();
}

}  // namespace docbase
