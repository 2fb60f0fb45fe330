// The reading of the command line: options in order, values after "=" or as
// the next argument, and the first help, version or bad option deciding.
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace docbase {
namespace {

using Action = CommandLine::Action;

// With no arguments the action is run, with no folder, yes off and a default chunk of 250000
// lines. In the full parse, values after "=" and values given as the next argument both work, and
// --block-lines accepts 0.
TEST(CommandLineTest, OptionsAndTheirValues) {
  CommandLine none = ParseCommandLine({});
  EXPECT_EQ(none.action, Action::kRun);
  EXPECT_EQ(none.dir, "");
  EXPECT_FALSE(none.options.yes);
  EXPECT_EQ(none.options.sort_chunk_lines, 250000);

  CommandLine all = ParseCommandLine(
      {"-C", "prog", "-y", "--address=", "--program-name", "www.a.b", "--sort-chunk-lines=7",
       "--sort-merge-width", "3", "--group-size", "auto", "--block-lines", "0",
       "--page-bytes=9", "--stats", "--keep-work"});
  EXPECT_EQ(all.action, Action::kRun);
  EXPECT_EQ(all.dir, "prog");
  EXPECT_TRUE(all.options.yes);
  // "--address=" with nothing after it sets has_address and leaves address empty, so has_address,
  // not the address text, tells whether the option was given.
  EXPECT_TRUE(all.options.has_address);
  EXPECT_EQ(all.options.address, "");
  EXPECT_EQ(all.options.program_name, "www.a.b");
  EXPECT_EQ(all.options.sort_chunk_lines, 7);
  EXPECT_EQ(all.options.sort_merge_width, 3);
  EXPECT_TRUE(all.options.group_size_auto);
  EXPECT_EQ(all.options.block_lines, 0);
  EXPECT_EQ(all.options.page_bytes, 9);
  EXPECT_TRUE(all.options.stats);
  EXPECT_TRUE(all.options.keep_work);

  // A later --group-size N undoes auto.
  CommandLine sized = ParseCommandLine({"--group-size=auto", "--dir=d", "--group-size", "5"});
  // The later --group-size 5 clears the group_size_auto set earlier, and --dir= sets the same
  // folder as -C.
  EXPECT_FALSE(sized.options.group_size_auto);
  EXPECT_EQ(sized.options.group_size, 5);
  EXPECT_EQ(sized.dir, "d");
}

// The finder's switches: the later one decides.
TEST(CommandLineTest, WordFinderSwitches) {
  // With neither switch both flags stay false, so the choice is left to the code that reads the
  // options; each switch clears the other's flag.
  CommandLine none = ParseCommandLine({"--group-size", "auto"});
  EXPECT_FALSE(none.options.word_finder);
  EXPECT_FALSE(none.options.no_word_finder);
  CommandLine on = ParseCommandLine({"--no-word-finder", "--word-finder"});
  EXPECT_TRUE(on.options.word_finder);
  EXPECT_FALSE(on.options.no_word_finder);
  CommandLine off = ParseCommandLine({"--word-finder", "--no-word-finder"});
  EXPECT_FALSE(off.options.word_finder);
  EXPECT_TRUE(off.options.no_word_finder);
}

// Options are read in order and the first help, version or bad option decides: help before a bad
// option gives help, and a bad option before help gives bad usage with its problem text. A missing
// or empty value, or a number below the option's minimum or not whole, gives a "needs" text naming
// the rule. The minimums differ: 1 for chunk lines and page bytes, 2 for merge width and group
// size (which also takes auto), and 0 for block lines.
TEST(CommandLineTest, FirstHelpVersionOrProblemDecides) {
  struct Case {
    std::vector<std::string> args;
    Action action;
    const char* problem;
  } cases[] = {
      {{"-y", "--help", "--bad"}, Action::kHelp, ""},
      {{"-h"}, Action::kHelp, ""},
      {{"--version", "-h"}, Action::kVersion, ""},
      {{"--bad", "--help"}, Action::kBadUsage, "unknown option --bad"},
      {{"-x"}, Action::kBadUsage, "unknown option -x"},
      {{"-C"}, Action::kBadUsage, "-C needs a folder"},
      {{"--dir="}, Action::kBadUsage, "--dir needs a folder"},
      {{"--address"}, Action::kBadUsage, "--address needs a text"},
      {{"--program-name", ""}, Action::kBadUsage, "--program-name needs a name"},
      {{"--sort-chunk-lines", "0"}, Action::kBadUsage,
       "--sort-chunk-lines needs a whole number of at least 1"},
      {{"--sort-merge-width=1"}, Action::kBadUsage,
       "--sort-merge-width needs a whole number of at least 2"},
      {{"--group-size", "1"}, Action::kBadUsage,
       "--group-size needs a whole number of at least 2 or auto"},
      {{"--group-size"}, Action::kBadUsage,
       "--group-size needs a whole number of at least 2 or auto"},
      {{"--page-bytes", "1.5"}, Action::kBadUsage,
       "--page-bytes needs a whole number of at least 1"},
      {{"--block-lines", "-1"}, Action::kBadUsage,
       "--block-lines needs a whole number of at least 0"},
  };
  for (const Case& c : cases) {
    CommandLine line = ParseCommandLine(c.args);
    // Only the first argument labels a failure, which is enough to tell the cases apart.
    EXPECT_EQ(line.action, c.action) << c.args[0];
    EXPECT_EQ(line.problem, c.problem) << c.args[0];
  }
}

// Colour names are matched ignoring letter case and stored in the listed lower-case spelling.
// Sizes and find-word values must match exactly, so "140" without % and "NO" are refused, and so
// is a colour with a trailing blank. A later colour replaces an earlier one, and a refused value
// gives a problem that lists every allowed choice.
TEST(CommandLineTest, OutputParameterChoices) {
  const std::string colors =
      "one of black, blue, brown, chartreuse, coral, forestgreen, green, coralyellow, red";
  const std::string sizes = "one of 60%, 80%, 100%, 120%, 140%, 160%, 180%, 200%";
  struct Case {
    std::vector<std::string> args;
    const char* color;  // as stored: the listed spelling
    const char* size;
    const char* find_word;
    std::string problem;
  } cases[] = {
      {{}, "", "", "", ""},
      {{"--highlight-color", "blue"}, "blue", "", "", ""},
      {{"--highlight-color=ForestGreen"}, "forestgreen", "", "", ""},  // colours case-blind
      {{"--highlight-color", "coralyellow"}, "coralyellow", "", "", ""},
      {{"--highlight-size", "60%"}, "", "60%", "", ""},
      {{"--highlight-size=200%", "--find-word", "no"}, "", "200%", "no", ""},
      {{"--find-word=yes"}, "", "", "yes", ""},
      {{"--highlight-color", "blue", "--highlight-color", "red"}, "red", "", "", ""},
      {{"--highlight-color", "purple"}, "", "", "", "--highlight-color needs " + colors},
      {{"--highlight-color"}, "", "", "", "--highlight-color needs " + colors},
      {{"--highlight-color", ""}, "", "", "", "--highlight-color needs " + colors},
      {{"--highlight-color", "red "}, "", "", "", "--highlight-color needs " + colors},
      {{"--highlight-size", "140"}, "", "", "", "--highlight-size needs " + sizes},
      {{"--highlight-size", "150%"}, "", "", "", "--highlight-size needs " + sizes},
      {{"--find-word", "off"}, "", "", "", "--find-word needs one of yes, no"},
      {{"--find-word", "NO"}, "", "", "", "--find-word needs one of yes, no"},
  };
  for (const Case& c : cases) {
    CommandLine line = ParseCommandLine(c.args);
    // Failures are labelled by the last argument, or by "(none)" for an empty command line.
    std::string what = c.args.empty() ? "(none)" : c.args.back();
    EXPECT_EQ(line.problem, c.problem) << what;
    EXPECT_EQ(line.action, c.problem.empty() ? Action::kRun : Action::kBadUsage) << what;
    // On bad usage the option fields are not compared, since only the problem text is expected
    // there.
    if (!c.problem.empty()) continue;
    EXPECT_EQ(line.options.highlight_color, c.color) << what;
    EXPECT_EQ(line.options.highlight_size, c.size) << what;
    EXPECT_EQ(line.options.find_word, c.find_word) << what;
  }
}

}  // namespace
}  // namespace docbase
