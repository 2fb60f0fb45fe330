// Shared page fragments. Each function writes its group of lines exactly as
// every page that carries it must show it; the pages differ only in where
// they place the fragments.
#include "site/fragments.h"

#include <cstdio>

#include "common/numbers.h"
#include "services/constants.h"

namespace docbase {
namespace {

// Two digits with a leading zero.
void AppendTwoDigits(std::string* out, int n) {
  // Writes the tens digit modulo 10 and then the ones digit, so 7 gives "07" and 123 keeps only
  // "23"; the caller gets exactly two characters.
  out->push_back(static_cast<char>('0' + (n / 10) % 10));
  out->push_back(static_cast<char>('0' + n % 10));
}

}  // namespace

// The Write calls build one line, and only EndLine finishes it, so the meta tag with the code page
// counts as a single output line.
void WriteCharsetLine(LineWriter& out, std::string_view code_page) {
  out.Write("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=");
  out.Write(code_page);
  out.Write("\">");
  out.EndLine();
}

// Each Line call and the charset line are one output line apiece, which gives the fixed count that
// callers rely on; the "<br>" lines between the tags are part of that count.
void WritePageHead(LineWriter& out, std::string_view code_page,
                   std::string_view title_line) {
  out.Line("<html>");
  out.Line("<br>");
  out.Line("<head>");
  out.Line("<br>");
  WriteCharsetLine(out, code_page);
  out.Line("<br>");
  out.Line(title_line);
  out.Line("<br>");
  out.Line("</head>");
  out.Line("<br>");
  out.Line("<body>");
}

// The styles are written only if the browser history is non-empty, and they target whatever
// element id the location hash names; font colour and size are copied verbatim into the script
// text.
void WriteHighlightScript(LineWriter& out, const OutputParams& params) {
  out.Line("<script language=\"javascript\">");
  out.Line("if (history.length > 0)");
  out.Line("{");
  // The backslashes stay: the browser reads them as escaped quotes.
  out.Line("document.writeln(\"<style type=\\\"text/css\\\">\");");
  out.Write("document.writeln(self.location.hash + \" { color: ");
  out.Write(params.font_color);
  out.Write(" } \");");
  out.EndLine();
  out.Write("document.writeln(self.location.hash + \" { font-size: ");
  out.Write(params.font_size);
  out.Write(" } \");");
  out.EndLine();
  out.Line("document.writeln(self.location.hash + \" { font-weight: bold } \");");
  // With find_word on, the hash selector also makes the hidden occurrence span with that id show
  // inline.
  if (params.find_word) {
    out.Line("document.writeln(self.location.hash + \" { display: inline } \");");
  }
  out.Line("document.writeln(\"</style>\");");
  out.Line("}");
  out.Line("</script>");
}

namespace {

// Ends no line, so each caller decides what goes before it and where the line ends.
void WriteMakerAnchor(LineWriter& out) {
  out.Write("<a href=\"");
  out.Write(kMakerAddress);
  out.Write("\">");
  out.Write(kMakerAddress);
  out.Write("</a>");
}

}  // namespace

void WriteMakerLink(LineWriter& out) {
  WriteMakerAnchor(out);
  out.EndLine();
}

// The same anchor as WriteMakerLink, with "<br> " in front on the same line.
void WriteMakerLinkLine(LineWriter& out) {
  out.Write("<br> ");
  WriteMakerAnchor(out);
  out.EndLine();
}

// Writes 16 lines, ending with the maker link line; the key-word index adds one "<br>" and counts
// 17 lines per block, so changing this line count changes what that count must be.
void WriteAdvertisingBlock(LineWriter& out) {
  out.Line("<br>");
  out.Line("<br> <b> PROMOTE YOUR BRAND WITH OUR PROGRAMS </b>");
  out.Line("<br>");
  out.Line("<br> Our programs are intended for companis who want to consolidate "
           "their brand through free distribution of the programs.");
  out.Line("<br> Advertising messages and search links in the programs are "
           "tailored to each customer individually.");
  out.Line("<br>");
  out.Line("<br> PLACEMENT OF ADVERTISING MESSAGES");
  out.Line("<br> The programs read advertising messages from the web address "
           "specified by the buyer when ordering.");
  out.Line("<br> Advertisement messages are placed in the all-words index and "
           "other output files.");
  out.Line("<br>");
  out.Line("<br> GOOGLE SEARCH PHRASES");
  out.Line("<br> The programs generate Google search strings for all words in "
           "the all-words index and target the web address specified by the "
           "buyer when ordering.");
  out.Line("<br>");
  out.Line("<br> Remember: the all-words index file is accessible while reading "
           "output file, just by double-clicking on any word.");
  out.Line("<br> More info at:");
  WriteMakerLinkLine(out);
}

void WriteIntroductionBlock(LineWriter& out) {
  out.Line("QUICK AND EASY INFORMATION SEARCH");
  out.Line("<br>");
  out.Line("We offer users a fast and efficient way to search for information "
           "in input files, and they can also continue their search with the "
           "help of program-defined Google search phrases.");
  out.Line("<br>");
  out.Line("Just double-clicking on any word is enough to access the index of "
           "all words.");
  out.Line("<br>");
  out.Line("<br>");
}

void WriteDetailsBlock(LineWriter& out) {
  out.Line("Details:");
  out.Line("<br>");
  WriteMakerLink(out);
  out.Line("<br><br>");
}

// Uses the per-platform reentrant local-time call to fill its own tm, then formats through the
// overload below.
void WriteDateTimeLines(LineWriter& out) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  WriteDateTimeLines(out, local);
}

// tm_mon is 0-based, so it gets 1 added (tm_mon 0 prints "01"); tm_year counts from 1900 and is
// printed with four digits.
void WriteDateTimeLines(LineWriter& out, const std::tm& when) {
  std::string line = "Date (mm-dd-yy) = ";
  AppendTwoDigits(&line, when.tm_mon + 1);
  line.push_back('-');
  AppendTwoDigits(&line, when.tm_mday);
  line.push_back('-');
  char year[16];
  std::snprintf(year, sizeof year, "%04d", when.tm_year + 1900);
  line += year;
  line += "<br>";
  out.Line(line);

  // Uses the 24-hour tm_hour, so 9 h 5 min 3 s prints as "09:05:03".
  line = "Time (h:m:s)    = ";
  AppendTwoDigits(&line, when.tm_hour);
  line.push_back(':');
  AppendTwoDigits(&line, when.tm_min);
  line.push_back(':');
  AppendTwoDigits(&line, when.tm_sec);
  line += "<br>";
  out.Line(line);
}

}  // namespace docbase
