// corvane-cli eeprom: in process against the built-in virtual drive, and
// against corvane-drive-sim on a pseudo-terminal (the function and the real
// program).

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/eeprom_command.h"
#include "cli_process.h"
#include "eeprom/eeprom_items.h"
#include "sim/register_encoding.h"
#include "sim_process.h"

namespace corvane {
namespace {

// The exit status, standard output and standard error of one in-process run of the command.
struct CommandRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

// Runs the command in process with both streams captured in memory, so no separate program runs
// unless the port names one.
CommandRun Eeprom(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunEepromCommand(args, out, err);
  return {status, out.str(), err.str()};
}

// Splits on newlines. A final line without a newline still counts, and a trailing newline adds no
// empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The table as printed for the module's registers, with changes by item name.
std::string Table(const std::map<std::string, std::string>& changes = {}) {
  std::string table;
  // Item k is paired with register k of the simulator's list, so both lists must be in the same
  // order. Expected values start as the simulator's initial values, and changes replace them by
  // item name.
  std::size_t k = 0;
  for (const EepromItem& item : EepromItems()) {
    std::string name(item.Name);
    std::string value = EepromValueText(sim::EepromRegisters()[k++].Initial);
    if (changes.contains(name)) value = changes.at(name);
    // Names are padded to at least 15 columns and always get two spaces. Worked: "data_in[1]" has
    // 10 characters, so it gets 5 spaces, then register 7113, two spaces and the value 2001.
    name.resize(std::max<std::size_t>(name.size() + 2, 15), ' ');
    table += name + EepromValueText(item.Register) + "  " + value + "\n";
  }
  return table;
}

TEST(EepromCommand, ReadPrintsEveryItemWithItsRegisterAndValue) {
  const CommandRun run = Eeprom({"read", "--port", "virtual"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, Table());
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(Lines(run.Out).at(6), "data_in[1]     7113  2001");
}

TEST(EepromCommand, WriteChangesExactlyTheNamedItemsAndPrintsTheReadBack) {
  const CommandRun run =
      Eeprom({"write", "--port", "virtual", "--set", "data_in[0]=2005", "--set=dlen_in=4"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  // The values printed are the read-back after writing, so dlen_in=4 shows as the four-digit
  // "0004".
  EXPECT_EQ(run.Out, Table({{"data_in[0]", "2005"}, {"dlen_in", "0004"}}));
}

TEST(EepromCommand, DefaultWritesTheDefaultsAndReadsThemBack) {
  const CommandRun run = Eeprom({"default", "--port", "virtual:qdr-h"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  std::map<std::string, std::string> defaults;
  for (const EepromItem& item : EepromItems()) {
    // Only items the command writes take their defaults; the rest keep the values the drive
    // started with.
    if (item.Written) defaults[std::string(item.Name)] = EepromValueText(item.Default);
  }
  EXPECT_EQ(run.Out, Table(defaults));
}

TEST(EepromCommand, JsonIsAnObjectOfTheItemsTheWrittenAndTheError) {
  const CommandRun run = Eeprom({"read", "--json", "--port", "virtual"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  QJsonParseError error;
  const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(run.Out), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << run.Out;
  ASSERT_TRUE(json.isObject());
  const QJsonArray items = json["items"].toArray();
  // One entry per item, 21 in all, with register and value as numbers rather than hex text. A read
  // leaves "written" empty and "error" null.
  ASSERT_EQ(items.size(), 21);
  EXPECT_EQ(items[6].toObject()["name"].toString(), "data_in[1]");
  EXPECT_EQ(items[6].toObject()["register"].toInt(), 0x7113);
  EXPECT_EQ(items[6].toObject()["value"].toInt(), 0x2001);
  EXPECT_TRUE(json["written"].toArray().isEmpty());
  EXPECT_TRUE(json["error"].isNull());
}

TEST(EepromCommand, BadUsageSendsNothingAndSaysWhat) {
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{}, "read, write or default is missing"},
      {{"erase", "--port", "virtual"}, "unknown operation \"erase\""},
      {{"read"}, "--port is missing"},
      {{"read", "--port"}, "--port needs a value"},
      {{"read", "--port", "virtual", "--baud", "1200"}, "bad baud rate \"1200\""},
      {{"read", "--port", "virtual", "--bogus"}, "unknown option --bogus"},
      {{"read", "--port", "virtual", "--set", "dlen_in=4"}, "--set is for write only"},
      {{"write", "--port", "virtual"}, "write needs at least one --set"},
      {{"write", "--port", "virtual", "--set", "dlen_in"}, "--set needs NAME=HEX"},
      {{"write", "--port", "virtual", "--set", "data_in[8]=1"}, "no item \"data_in[8]\""},
      {{"write", "--port", "virtual", "--set", "dlen_in=12345"}, "not 1 to 4 hexadecimal"},
      {{"write", "--port", "virtual", "--set", "dlen_in="}, "not 1 to 4 hexadecimal"},
      {{"write", "--port", "virtual", "--set", "config_flag=1"}, "config_flag is only ever read"},
      {{"write", "--port", "virtual", "--set", "dlen_in=1", "--set", "dlen_in=2"},
       "dlen_in given twice"},
      {{"read", "write", "--port", "virtual"}, "unexpected argument \"write\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CommandRun run = Eeprom(c.args);
    // Each bad command line exits with status 2 and prints nothing to standard output. Standard
    // error holds both the reason and the usage line.
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find(c.says), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("usage: corvane-cli eeprom"), std::string::npos);
  }
}

TEST(EepromCommand, ADriveThatDoesNotAnswerFailsEveryItemAfterTryingTwo) {
  // The virtual drive runs at 19200 baud and keeps quiet at another rate.
  const CommandRun run =
      Eeprom({"write", "--port", "virtual", "--baud", "38400", "--set", "dlen_in=4"});
  // Status 1 marks a failed exchange with the drive, as opposed to 2 for bad usage.
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(Lines(run.Out).size(), 21u);
  // Every item's value shows as "----", the text printed for a value that could not be read.
  for (const std::string& line : Lines(run.Out)) EXPECT_TRUE(line.ends_with("  ----")) << line;
  const auto problems = Lines(run.Err);
  // The first problem is the unconfirmed write; the next is the read failure for config_flag.
  ASSERT_EQ(problems.size(), 22u) << run.Err;
  EXPECT_EQ(problems[0], "dlen_in: writing 0004 was not confirmed: no reply after 3 attempts");
  EXPECT_EQ(problems[1], "config_flag: could not be read: no reply after 3 attempts");
}

TEST(EepromCommand, APortThatCannotOpenFailsWithItsName) {
  const CommandRun run = Eeprom({"read", "--port", "/dev/corvane-no-such-port"});
  // A port that cannot be opened leaves standard output empty, and standard error names the path.
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Out, "");
  EXPECT_NE(run.Err.find("/dev/corvane-no-such-port"), std::string::npos) << run.Err;
}

TEST(EepromCommandOnAPty, ReadsTheDriveSimAndMarksAnItemItCouldNotRead) {
  // Every read of data_in[1], its repeats included.
  fakes::SimProcess sim({"--profile", "qdr-w", "--fault", "bad-crc@03:7113"});
  // An empty path means the simulator did not start, and its error is shown.
  ASSERT_FALSE(sim.Path().isEmpty()) << sim.Error().toStdString();

  const CommandRun faulty = Eeprom({"read", "--port", sim.Path().toStdString()});
  EXPECT_EQ(faulty.Status, 1);
  const auto lines = Lines(faulty.Out);
  ASSERT_EQ(lines.size(), 21u) << faulty.Out;
  EXPECT_EQ(lines[6], "data_in[1]     7113  ----");
  // Only the faulty item changes; every other line matches the simulator's initial values.
  EXPECT_EQ(faulty.Out, Table({{"data_in[1]", "----"}}));
  EXPECT_NE(faulty.Err.find("data_in[1]: could not be read: bad CRC after 3 attempts"),
            std::string::npos)
      << faulty.Err;

  // A fault on the first read of it only: a repeat cures it, and the real
  // program reads all 21.
  fakes::SimProcess once({"--profile", "qdr-w", "--fault", "bad-crc@03:7113#1"});
  ASSERT_FALSE(once.Path().isEmpty()) << once.Error().toStdString();
  // This run starts the built-in program as a separate process instead of calling the function.
  const fakes::CliFinished cli = fakes::RunCorvaneCli({"eeprom", "read", "--port", once.Path()});
  ASSERT_TRUE(cli.Exited) << cli.Err;
  EXPECT_EQ(cli.Status, 0) << cli.Err;
  EXPECT_EQ(cli.Out, Table());
}

// The drive hangs up after two writes: the user learns which items the module
// already holds, in the message and in the JSON.
TEST(EepromCommandOnAPty, APortLostDuringWriteNamesTheItemsAlreadyWritten) {
  fakes::SimProcess sim({"--profile", "qdr-w", "--fault", "disconnect-after=2"});
  ASSERT_FALSE(sim.Path().isEmpty()) << sim.Error().toStdString();
  // Three writes are asked for, but the module holds only the first two, so data_in[1] must not
  // appear as written.
  const CommandRun run = Eeprom({"write", "--json", "--port", sim.Path().toStdString(), "--set",
                                 "dlen_in=4", "--set", "data_in[0]=2005", "--set", "data_in[1]=1"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("Already written before the port failed: dlen_in=0004 data_in[0]=2005\n"),
            std::string::npos)
      << run.Err;
  QJsonParseError error{};
  const QJsonObject json =
      QJsonDocument::fromJson(QByteArray::fromStdString(run.Out), &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << run.Out;
  std::map<std::string, int> written;
  // Items that were written carry a non-null "written" value. These are collected and compared
  // with the separate "written" list, so both places must agree.
  for (const QJsonValue& item : json["items"].toArray()) {
    const QJsonObject object = item.toObject();
    if (!object["written"].isNull()) {
      written[object["name"].toString().toStdString()] = object["written"].toInt();
    }
  }
  const std::map<std::string, int> expected = {{"dlen_in", 0x0004}, {"data_in[0]", 0x2005}};
  EXPECT_EQ(written, expected);
  std::map<std::string, int> listed;
  for (const QJsonValue& item : json["written"].toArray()) {
    listed[item["name"].toString().toStdString()] = item["value"].toInt();
  }
  EXPECT_EQ(listed, expected);
  // Besides the partial results, the JSON carries the error text.
  EXPECT_FALSE(json["error"].toString().isEmpty()) << run.Out;
}

}  // namespace
}  // namespace corvane
