// Bad command lines end with status 2, the reason and the usage text on
// standard error, and nothing on standard output; nothing is opened or read.

#include <gtest/gtest.h>

#include "cli/cli_options.h"
#include "cli_run.h"

namespace corvane {
namespace {

using fakes::RunCli;

// Each row holds a bad command line, a fragment of the reason expected on standard error, and the
// start of the usage text expected after it. The fragments are matched as substrings, so a row may
// pin only part of a longer message, as "names no profile" does.
TEST(CliUsage, BadCommandLinesExitTwoWithTheReasonAndTheUsage) {
  const struct {
    std::vector<std::string> args;
    const char* reason;
    // This is the command's own usage when the command is known, and the general "COMMAND" usage
    // when none is named or the name is unknown. The eeprom rows expect the eeprom usage even when
    // the error comes from their read or write step.
    const char* usage;  // which usage text follows
  } cases[] = {
      {{}, "no command given", "usage: corvane-cli COMMAND"},
      {{"frobnicate"}, "unknown command \"frobnicate\"", "usage: corvane-cli COMMAND"},
      {{"read"}, "--port is missing", "usage: corvane-cli read"},
      {{"read", "--port"}, "--port needs a value", "usage: corvane-cli read"},
      {{"read", "--port="}, "--port needs a value", "usage: corvane-cli read"},
      {{"read", "--port", "virtual", "--bogus"},
       "unknown option --bogus",
       "usage: corvane-cli read"},
      {{"read", "--port", "virtual", "-x"}, "unknown option -x", "usage: corvane-cli read"},
      {{"read", "--port", "virtual", "extra"},
       "unexpected argument \"extra\"",
       "usage: corvane-cli read"},
      {{"read", "--port", "a", "--port", "b"}, "--port given twice", "usage: corvane-cli read"},
      {{"read", "--port", "virtual", "--baud", "12345"},
       "bad baud rate \"12345\"",
       "usage: corvane-cli read"},
      {{"read", "--port", "virtual", "--baud", "19200x"},
       "bad baud rate \"19200x\"",
       "usage: corvane-cli read"},
      {{"read", "--port", "virtual", "--baud=-9600"},
       "bad baud rate \"-9600\"",
       "usage: corvane-cli read"},
      {{"read", "--port", "virtual", "--family", "qdr"},
       "unknown drive family \"qdr\"",
       "usage: corvane-cli read"},
      {{"read", "--port", "virtual", "--strict=yes"},
       "--strict takes no value",
       "usage: corvane-cli read"},
      {{"read", "--port", "virtual", "--date", "2007-13-05T09:04:07"},
       "bad date",
       "usage: corvane-cli read"},
      {{"link-test"}, "--port is missing", "usage: corvane-cli link-test"},
      {{"link-test", "--port", "virtual", "--baud", "0"},
       "bad baud rate \"0\"",
       "usage: corvane-cli link-test"},
      {{"link-test", "--port", "virtual", "--family", "velko"},
       "unknown option --family",
       "usage: corvane-cli link-test"},
      {{"lint"}, "give one or more EDS files", "usage: corvane-cli lint"},
      // The conventions every command shares.
      {{"read", "--port", "virtual:"},
       "--port virtual: names no profile",
       "usage: corvane-cli read"},
      {{"link-test", "--port", "virtual:"}, "names no profile", "usage: corvane-cli link-test"},
      {{"read", "--port", "virtual", "--baud", "019200"},
       "bad baud rate \"019200\"",
       "usage: corvane-cli read"},
      {{"eeprom", "read", "--port", "virtual", "--baud", "019200"},
       "bad baud rate \"019200\"",
       "usage: corvane-cli eeprom"},
      {{"eeprom", "read", "--port", "virtual", "--baud=+9600"},
       "bad baud rate \"+9600\"",
       "usage: corvane-cli eeprom"},
      {{"read", "--port", "virtual", "--date", "2007-02-30T09:04:07"},
       "bad date",
       "usage: corvane-cli read"},
      {{"read", "--port", "virtual", "--date", "2100-02-29T09:04:07"},
       "bad date",
       "usage: corvane-cli read"},
      {{"read", "--port", "virtual", "-q", "-v"},
       "--quiet and --verbose exclude each other",
       "usage: corvane-cli read"},
      {{"read", "--port", "virtual", "--json"}, "needs --out FILE", "usage: corvane-cli read"},
      {{"read", "--port", "virtual", "--device", "Vendor=1"},
       "no key \"Vendor\" (keys: ProdCode, MajRev, MinRev, ProdName, Catalog, DescText)",
       "usage: corvane-cli read"},
      {{"read", "--port", "virtual", "--device", "MajRev=1.2"},
       "--device MajRev: \"1.2\" is not a number",
       "usage: corvane-cli read"},
      {{"read", "--port", "virtual", "--device", "MajRev=1", "--device", "MajRev=2"},
       "--device MajRev given twice",
       "usage: corvane-cli read"},
      // What the EDS text cannot hold, by the rule the Drive Identity dialog keeps.
      {{"read", "--port", "virtual", "--device", "ProdName=PX;7"},
       "--device ProdName cannot hold a semicolon, which ends an EDS entry: U+003B, character 3",
       "usage: corvane-cli read"},
      {{"read", "--port", "virtual", "--device", "Catalog=PX\t7"},
       "--device Catalog cannot hold a control character (a tab or a line end is one): "
       "U+0009, character 3",
       "usage: corvane-cli read"},
      {{"read", "--port", "virtual", "--device", "DescText=5 \u20ac"},
       "--device DescText cannot hold a character the EDS's single-byte text (Latin-1) does not "
       "have: U+20AC, character 3",
       "usage: corvane-cli read"},
      {{"eeprom", "write", "--port", "virtual", "--set", "bogus=1"},
       "there is no item \"bogus\"; write takes dlen_in, ",
       "usage: corvane-cli eeprom"},
      {{"eeprom", "read", "--port", "virtual", "--port", "b"},
       "--port given twice",
       "usage: corvane-cli eeprom"},
      {{"ports", "extra"}, "unexpected argument \"extra\"", "usage: corvane-cli ports"},
      {{"lint", "-x"}, "unknown option -x", "usage: corvane-cli lint"},
      // A forgotten value: the next option is not taken for it.
      {{"read", "--port", "--timeout", "100"},
       "--port needs a value (--timeout is an option)",
       "usage: corvane-cli read"},
      {{"scan", "--port", "virtual", "--baud", "--json"},
       "--baud needs a value (--json is an option)",
       "usage: corvane-cli scan"},
      // A list with an empty item is refused, not read as a shorter one.
      {{"scan", "--baud", "19200,,9600"},
       "--baud \"19200,,9600\" has an empty item",
       "usage: corvane-cli scan"},
      {{"scan", "--baud", "19200,"}, "has an empty item", "usage: corvane-cli scan"},
      {{"scan", "--port", ",virtual"},
       "--port \",virtual\" has an empty item",
       "usage: corvane-cli scan"},
      {{"help", "frobnicate"}, "unknown command \"frobnicate\"", "usage: corvane-cli COMMAND"},
  };
  // Every row runs the whole dispatcher in process. Status 2 and an empty standard output are
  // required for every row, so a bad line must be refused before anything is printed.
  for (const auto& c : cases) {
    std::string line;
    // The arguments, each followed by a space, label the trace so a failure shows which command
    // line it came from. The empty argument list gives an empty label.
    for (const std::string& arg : c.args) line += arg + " ";
    SCOPED_TRACE(line);
    const fakes::CliRun run = RunCli(c.args);
    EXPECT_EQ(run.Status, 2);
    // The reason is searched for rather than compared for equality, because standard error also
    // carries the usage text after it.
    EXPECT_NE(run.Err.find(c.reason), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find(c.usage), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out, "");
  }
}

// Long and short help flags, at top level and after each command, must print usage on standard
// output with status 0 and leave standard error empty.
TEST(CliUsage, HelpGoesToStandardOutputWithStatusZero) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"},
                                             {"-h"},
                                             {"read", "--help"},
                                             {"link-test", "--help"},
                                             {"lint", "--help"},
                                             {"eeprom", "--help"},
                                             {"ports", "--help"},
                                             {"diff", "--help"},
                                             {"export", "--help"},
                                             {"read", "-h"},
                                             {"link-test", "-h"},
                                             {"lint", "-h"},
                                             {"eeprom", "-h"},
                                             {"ports", "-h"},
                                             {"diff", "-h"},
                                             {"export", "-h"}}) {
    // The front and back words label the trace. For the one-word lists such as {"--help"} they are
    // the same word.
    SCOPED_TRACE(args.front() + " " + args.back());
    const fakes::CliRun run = RunCli(args);
    EXPECT_EQ(run.Status, 0);
    EXPECT_NE(run.Out.find("usage: corvane-cli"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Err, "");
  }
}

// "help COMMAND" is "COMMAND --help"; "help" alone the general text.
TEST(CliUsage, HelpWithACommandPrintsThatCommandsHelp) {
  // The loop covers every command CliCommands returns, so a command added there is checked here
  // without editing this test.
  for (const CliCommand& command : CliCommands()) {
    SCOPED_TRACE(command.Name);
    const fakes::CliRun help = RunCli({"help", command.Name});
    const fakes::CliRun own = RunCli({command.Name, "--help"});
    EXPECT_EQ(help.Status, 0);
    // The two outputs must match byte for byte, so "help COMMAND" cannot drift apart from "COMMAND
    // --help".
    EXPECT_EQ(help.Out, own.Out);
    EXPECT_NE(help.Out.find(std::string("usage: corvane-cli ") + command.Name), std::string::npos)
        << help.Out;
    EXPECT_EQ(help.Err, "");
  }
  // "help" with no command is compared against "--help" itself, not against a fixed text.
  EXPECT_EQ(RunCli({"help"}).Out, RunCli({"--help"}).Out);
}

// Only the shape of the version line is pinned: the "corvane-cli " prefix, at least one digit and
// a final newline. A new version number therefore does not break the test.
TEST(CliUsage, VersionGoesToStandardOutput) {
  const fakes::CliRun run = RunCli({"--version"});
  EXPECT_EQ(run.Status, 0);
  EXPECT_TRUE(run.Out.starts_with("corvane-cli ")) << run.Out;
  EXPECT_TRUE(run.Out.ends_with("\n")) << run.Out;
  EXPECT_NE(run.Out.find_first_of("0123456789"), std::string::npos) << run.Out;
  EXPECT_EQ(run.Err, "");
}

// ParseOptions is called directly with the common options plus a --set option. -v counts as
// verbose, --set gathers both the spaced form and the "=" form in order, and a lone "-" stays
// positional rather than being taken as an option.
TEST(CliUsage, ShortFormsAndRepeatableOptions) {
  const ParsedOptions parsed = ParseOptions({"-v", "--set", "a=1", "--set=b=2", "-", "x"},
                                            WithCommonOptions({{"set", true, 0, true}}));
  EXPECT_TRUE(parsed.Has("verbose"));
  EXPECT_EQ(parsed.All("set"), (std::vector<std::string>{"a=1", "b=2"}));
  EXPECT_EQ(parsed.Positional, (std::vector<std::string>{"-", "x"}));
  // -v and --verbose together are refused as one option given twice, which shows a short form and
  // its long form count as the same option.
  EXPECT_THROW(ParseOptions({"-v", "--verbose"}, WithCommonOptions({})), UsageError);
}

// Each accepted rate is fed through ParseBaud and back through std::to_string. Getting the same
// digits back shows the rate parses to exactly that number.
TEST(CliUsage, EveryBaudRuleIsTheSame) {
  for (const char* good : {"4800", "9600", "19200", "38400"})
    EXPECT_EQ(std::to_string(ParseBaud(good)), good);
  // A leading zero, a sign, a fraction, a leading space, a rate not in the accepted set and the
  // empty string must all throw UsageError, rather than being trimmed, rounded or defaulted.
  for (const char* bad : {"019200", "+9600", "9600.0", " 9600", "1200", ""}) {
    EXPECT_THROW(ParseBaud(bad), UsageError) << bad;
  }
}

// Both value forms are covered, along with the "--" terminator. --strict is directly followed by
// "--", yet "--" is not taken as its value. Everything after "--" is positional even when it looks
// like an option.
TEST(CliUsage, OptionValuesComeSeparateOrAfterAnEqualsSign) {
  const ParsedOptions parsed =
      ParseOptions({"--port=/dev/pts/3", "--baud", "9600", "--strict", "--", "--not-an-option"},
                   {{"port"}, {"baud"}, {"strict", false}});
  EXPECT_EQ(parsed.Value("port"), "/dev/pts/3");
  EXPECT_EQ(parsed.Value("baud"), "9600");
  EXPECT_TRUE(parsed.Has("strict"));
  EXPECT_EQ(parsed.Positional, std::vector<std::string>{"--not-an-option"});
}

// A valid timestamp must come back with each of its six fields as written. The second call shows a
// space is accepted in place of the "T".
TEST(CliUsage, DatesAreCheckedFieldByField) {
  const CivilTime date = ParseCivilTime("2007-03-05T09:04:07");
  EXPECT_EQ((std::array{date.Year, date.Month, date.Day, date.Hour, date.Minute, date.Second}),
            (std::array{2007, 3, 5, 9, 4, 7}));
  EXPECT_EQ(ParseCivilTime("2026-12-31 23:59:59").Second, 59);
  // Leap days: every fourth year, but not every hundredth unless every 400th.
  EXPECT_EQ(ParseCivilTime("2008-02-29T00:00:00").Day, 29);
  EXPECT_EQ(ParseCivilTime("2000-02-29T00:00:00").Day, 29);
  // The rejected inputs are: 29 February in 2007 and in 1900, day 31 in April and November, 30
  // February even in leap 2008, a date with no time, month 0, day 32, hour 24, minute 60, a
  // one-digit second padded with a space, slashes, and a signed year.
  for (const char* bad :
       {"2007-02-29T00:00:00", "1900-02-29T00:00:00", "2007-04-31T00:00:00", "2007-02-30T00:00:00",
        "2008-02-30T00:00:00", "2007-11-31T00:00:00", "2007-03-05", "2007-00-05T09:04:07",
        "2007-03-32T09:04:07", "2007-03-05T24:00:00", "2007-03-05T09:60:00", "2007-03-05T09:04:7 ",
        "2007/03/05T09:04:07", "+007-03-05T09:04:07"}) {
    EXPECT_THROW(ParseCivilTime(bad), UsageError) << bad;
  }
}

}  // namespace
}  // namespace corvane
