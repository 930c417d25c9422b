// The command line: which mode each line chooses, and what it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli.h"

namespace paint16 {
namespace {

using Args = std::vector<std::string>;

// The command line `args` makes; a test failure when it is refused.
CommandLine parsed(const Args& args) {
  const Result<CommandLine> line = parse_command_line(args);
  if (!line) {
    // ADD_FAILURE() is used because the fatal assertions work only in functions returning void.
    // The default CommandLine lets the caller's checks go on without reading a result that holds
    // no value.
    ADD_FAILURE() << line.message();
    return {};
  }
  return *line;
}

TEST(CommandLine, EachModeTakesItsOperands) {
  {
    const CommandLine line = parsed({});
    EXPECT_EQ(line.mode, Mode::kWindow);
    EXPECT_EQ(line.window.scale, 0);
    EXPECT_FALSE(line.window.fullscreen);
    EXPECT_FALSE(line.stats);
  }
  {
    const CommandLine line = parsed({"--scale", "3", "--fullscreen", "--record", "s.txt", "--stats"});
    EXPECT_EQ(line.mode, Mode::kWindow);
    EXPECT_EQ(line.window.scale, 3);
    EXPECT_TRUE(line.window.fullscreen);
    EXPECT_EQ(line.record_script, "s.txt");
    EXPECT_TRUE(line.stats);
  }
  {
    const CommandLine line = parsed({"--screenshot", "end.png", "--replay", "s.txt"});
    EXPECT_EQ(line.mode, Mode::kReplay);
    EXPECT_EQ(line.replay_script, "s.txt");
    EXPECT_EQ(line.screenshot, "end.png");
    EXPECT_EQ(line.timelapse, "");
  }
  {
    const CommandLine line = parsed(
        {"--replay", "s.txt", "--timelapse", "t.gif", "--timelapse-reads", "3", "--timelapse-delay", "40"});
    EXPECT_EQ(line.timelapse, "t.gif");
    EXPECT_EQ(line.timelapse_reads, 3);
    EXPECT_EQ(line.timelapse_delay_ms, 40);
    const CommandLine plain = parsed({"--timelapse", "t.gif", "--replay", "s.txt"});
    EXPECT_EQ(plain.timelapse_reads, 0);
    EXPECT_EQ(plain.timelapse_delay_ms, 100);
  }
  // The smallest scale and the largest; 17 is refused below.
  for (const int scale : {1, 16}) EXPECT_EQ(parsed({"--scale", std::to_string(scale)}).window.scale, scale);
  EXPECT_TRUE(parsed({"--import", "a.png", "pic", "--dither"}).dither);
  EXPECT_FALSE(parsed({"--import", "a.png", "pic"}).dither);
  for (const auto& [option, mode] : {std::pair{"--export", Mode::kExport}, std::pair{"--import", Mode::kImport}}) {
    const CommandLine line = parsed({option, "from", "to"});
    EXPECT_EQ(line.mode, mode) << option;
    EXPECT_EQ(line.convert_from, "from") << option;
    EXPECT_EQ(line.convert_to, "to") << option;
  }
  // A PICTURE in the window or a replay, an empty one included (it is refused later, by its name).
  EXPECT_FALSE(parsed({}).picture.has_value());
  for (const Args& args : {Args{"pics/house", "--scale", "2"}, Args{"--replay", "s.txt", "pics/house"}}) {
    const CommandLine line = parsed(args);
    EXPECT_EQ(line.picture.value_or("(none)"), "pics/house") << args[0];
  }
  EXPECT_EQ(parsed({""}).picture.value_or("(none)"), "");
  // Help and version win over whatever follows them, even nonsense.
  EXPECT_EQ(parsed({"--help", "--bogus"}).mode, Mode::kHelp);
  EXPECT_EQ(parsed({"-h"}).mode, Mode::kHelp);
  EXPECT_EQ(parsed({"--version", "--scale", "x"}).mode, Mode::kVersion);
}

TEST(CommandLine, BadLinesSayWhatIsWrong) {
  struct Case {
    Args args;
    // A part of the message is enough, so a case can name just the words that matter to it.
    std::string says;
  };
  // The numbers sit just outside their ranges: 0 and 17 for a scale of 1 to 16, -1 and 655351 for
  // a delay of 0 to 655350. "2x" shows that the whole argument must be a number, and "-1" that a
  // leading dash does not turn a value into an option. When two modes clash, the message names the
  // later one first. A --timelapse-delay of 100 is refused without --timelapse although it equals
  // the default, so what counts is that the option was given, not its value.
  const std::vector<Case> cases{
      {{"--bogus"}, "unknown argument \"--bogus\""},
      {{"--replay"}, "--replay needs an argument"},
      {{"--export", "only-one"}, "--export needs an argument"},
      {{"--scale", "0"}, "--scale wants a whole number from 1 to 16, not \"0\""},
      {{"--scale", "17"}, "not \"17\""},
      {{"--scale", "2x"}, "not \"2x\""},
      {{"--scale", "-1"}, "not \"-1\""},
      {{"--replay", "a", "--export", "b", "c"}, "--export cannot be combined with --replay"},
      {{"--import", "a", "b", "--replay", "c"}, "--replay cannot be combined with --import"},
      {{"--screenshot", "s.png"}, "--screenshot works only with --replay"},
      {{"--replay", "s", "--record", "r"}, "work only in the window, not with --replay"},
      {{"--export", "a", "b", "--scale", "2"}, "work only in the window, not with --export"},
      {{"--replay", "s", "--fullscreen"}, "work only in the window, not with --replay"},
      {{"one", "two"}, "one PICTURE at most, not \"one\" and \"two\""},
      {{"--export", "a", "b", "c"}, "PICTURE \"c\" cannot be combined with --export"},
      {{"pic", "--import", "a", "b"}, "PICTURE \"pic\" cannot be combined with --import"},
      {{"--timelapse", "t.gif"}, "--timelapse works only with --replay"},
      {{"--export", "a", "b", "--timelapse", "t.gif"}, "--timelapse works only with --replay"},
      {{"--replay", "s", "--timelapse-reads", "2"}, "work only with --timelapse"},
      {{"--replay", "s", "--timelapse-delay", "100"}, "work only with --timelapse"},
      {{"--replay", "s", "--timelapse", "t", "--timelapse-reads", "0"}, "--timelapse-reads wants a whole number from 1"},
      {{"--replay", "s", "--timelapse", "t", "--timelapse-reads", "x"}, "not \"x\""},
      {{"--replay", "s", "--timelapse", "t", "--timelapse-delay", "-1"}, "--timelapse-delay wants a whole number from 0 to 655350"},
      {{"--replay", "s", "--timelapse", "t", "--timelapse-delay", "655351"}, "not \"655351\""},
      {{"--export", "a", "b", "--dither"}, "--dither works only with --import"},
      {{"--replay", "s", "--dither"}, "--dither works only with --import"},
  };
  for (const Case& c : cases) {
    // The message is read only for a refused line. An accepted one is reported by the text it
    // should have produced, and the loop goes on to the remaining cases.
    const Result<CommandLine> line = parse_command_line(c.args);
    if (line) {
      ADD_FAILURE() << c.says << ": accepted";
    } else {
      // On failure the actual message is printed, to be set against the expected part.
      EXPECT_NE(line.message().find(c.says), std::string::npos) << line.message();
    }
  }
}

}  // namespace
}  // namespace paint16
