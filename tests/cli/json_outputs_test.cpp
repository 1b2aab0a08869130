// What every --json prints, for a script to rely on: one JSON document whatever
// the outcome, the same keys in success and failure (null where a value is not
// known), numbers as JSON numbers and snake_case keys (the identity's keys are
// the EDS keywords).

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "cli_run.h"
#include "tests/eds/eds_edits.h"

namespace corvane {
namespace {

using fakes::CliRun;
using fakes::RunCli;

// These short names for Qt's JSON value types let the tables below read as path and type. Number
// maps to Double because Qt keeps every JSON number as a double.
constexpr QJsonValue::Type Null = QJsonValue::Null;
constexpr QJsonValue::Type Bool = QJsonValue::Bool;
constexpr QJsonValue::Type Number = QJsonValue::Double;
constexpr QJsonValue::Type Text = QJsonValue::String;
constexpr QJsonValue::Type Array = QJsonValue::Array;
constexpr QJsonValue::Type Object = QJsonValue::Object;

// The value at "counts.parameters" or "items.6.value" (a number indexes an
// array); Undefined when there is none.
QJsonValue At(QJsonValue value, const std::string& path) {
  // A step that parses as an integer indexes an array; any other step names an object key. A
  // missing key or an index past the end gives Undefined, and later steps keep it Undefined, so a
  // wrong path fails the type check instead of crashing.
  for (const QString& step : QString::fromStdString(path).split('.')) {
    bool index = false;
    const int k = step.toInt(&index);
    value = index ? value.toArray().at(k) : value.toObject().value(step);
  }
  return value;
}

// Every key path of the document ("items[].value") with the types met there.
// Fails when two objects of one array have different keys.
void CollectKeys(const QJsonValue& value, const std::string& path,
                 std::map<std::string, std::set<int>>& keys) {
  // The type is recorded before descending, so a path met with several types, for example across
  // array elements, collects all of them.
  keys[path].insert(value.type());
  if (value.isObject()) {
    const QJsonObject object = value.toObject();
    for (auto member = object.begin(); member != object.end(); ++member) {
      const std::string key = member.key().toStdString();
      // Keys must be lower snake case, except the identity object's own keys, which are EDS
      // keywords. The root path is empty and each key adds a leading dot, which is why the test is
      // path == ".identity".
      EXPECT_TRUE(QRegularExpression("^[a-z][a-z0-9_]*$").match(member.key()).hasMatch() ||
                  path == ".identity")
          << "key style: " << path << "." << key;
      CollectKeys(member.value(), path + "." + key, keys);
    }
  } else if (value.isArray()) {
    // The first object element's key list is the reference for the rest of the array. Non-object
    // elements are recorded but not compared.
    std::optional<QStringList> first;
    for (const QJsonValue& element : value.toArray()) {
      if (element.isObject()) {
        if (!first) first = element.toObject().keys();
        EXPECT_EQ(element.toObject().keys(), *first) << "elements of " << path;
      }
      CollectKeys(element, path + "[]", keys);
    }
  }
}

// Describes one run of a command: its arguments, the expected status and root type, and spot
// checks of single paths.
struct Outcome {
  const char* what;
  std::vector<std::string> args;
  int status;
  QJsonValue::Type root;
  // Paths and the one type each must have there.
  std::vector<std::pair<std::string, QJsonValue::Type>> types;
};

// Groups the outcomes of one command; the key consistency check compares outcomes only within the
// same command.
struct Command {
  const char* name;
  std::vector<Outcome> outcomes;
};

class JsonOutputs : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
  std::string Write(const char* name, const std::string& bytes) const {
    fakes::WriteFileBytes(Path(name), bytes);
    return Path(name);
  }
  QTemporaryDir dir;
};

TEST_F(JsonOutputs, EveryCommandGivesTheSameKeysAndTypesInSuccessAndFailure) {
  const std::string eds = fakes::ReadGoldenEds("group_per_row.eds");
  const std::string a = Write("a.eds", eds);
  const std::string b = Write("b.eds", fakes::WithEntryField(eds, "Param1", 10, "3000"));
  const std::string noEds = Write("no.eds", "no EDS at all\n");
  const std::string missing = Path("missing.eds");
  // A device path for a port that cannot be opened, used by every outcome that must fail to find
  // or open a port.
  const std::string noPort = "/dev/corvane-no-such-port";
  // The argument list is taken by value and extended, so the shared read and eeprom prefixes stay
  // unchanged between outcomes.
  const auto with = [](std::vector<std::string> args, std::initializer_list<std::string> more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  // --date pins the time that read is given, so each read run gets the same timestamp.
  const std::vector<std::string> read = {"read", "--json", "-q", "--date", "2007-03-05T09:04:07"};
  const std::vector<std::string> eeprom = {"eeprom", "read", "--json", "-q"};

  const std::vector<Command> commands = {
      {"read",
       {{"a drive read",
         with(read, {"--port", "virtual:hlw620", "--out", Path("h.eds")}),
         0,
         Object,
         {{"ok", Bool},
          {"port", Text},
          {"family", Text},
          {"baud", Number},
          {"file", Text},
          {"error", Null},
          {"identity.VendCode", Number},
          {"identity.ProdCode", Number},
          {"identity.MajRev", Number},
          {"identity.VendName", Text},
          {"counts.parameters", Number},
          {"counts.lint_errors", Number},
          {"out_of_range", Array},
          {"out_of_range.0.default", Number},
          {"out_of_range.0.min", Number},
          {"warnings", Array}}},
        {"nothing answers the rate and family search",
         with(read,
              {"--port", noPort, "--baud", "auto", "--family", "auto", "--out", Path("n.eds")}),
         1,
         Object,
         {{"ok", Bool},
          {"family", Null},
          {"baud", Null},
          {"file", Null},
          {"error", Text},
          {"identity.VendCode", Null},
          {"identity.ProdName", Null},
          {"counts.parameters", Null},
          {"counts.lint_errors", Null},
          {"out_of_range", Null}}},
        {"the drive keeps quiet at the rate given",
         with(read, {"--port", "virtual:hlw620", "--baud", "38400", "--out", Path("q.eds"),
                     "--timeout", "30"}),
         1,
         Object,
         {{"family", Text}, {"baud", Number}, {"error", Text}, {"identity.VendCode", Null}}},
        {"the EDS cannot be written",
         with(read, {"--port", "virtual:hlw620", "--out", Path("no/such/dir/h.eds")}),
         1,
         Object,
         {{"ok", Bool}, {"file", Null}, {"error", Text}, {"counts.parameters", Null}}}}},
      {"scan",
       {{"a drive and a missing port",
         {"scan", "--json", "-q", "--port", "virtual:hlw620," + noPort},
         0,
         Array,
         {{"0.found", Bool},
          {"0.baud", Number},
          {"0.family", Text},
          {"0.family_name", Text},
          {"0.product", Text},
          {"0.firmware", Null},
          {"1.found", Bool},
          {"1.baud", Null},
          {"1.family", Null},
          {"1.family_name", Null},
          {"1.product", Null},
          {"1.message", Text}}},
        {"no drive",
         {"scan", "--json", "-q", "--port", noPort},
         1,
         Array,
         {{"0.baud", Null}, {"0.tried", Array}}}}},
      {"link-test",
       {{"passed",
         {"link-test", "--json", "--port", "virtual:hlw620"},
         0,
         Object,
         {{"baud", Number}, {"passed", Bool}, {"message", Text}}},
        {"no rate answers",
         {"link-test", "--json", "--port", noPort, "--baud", "auto"},
         1,
         Object,
         {{"baud", Null}, {"passed", Bool}}}}},
      {"lint",
       {{"a good file",
         {"lint", "--json", "-q", a},
         0,
         Object,
         {{"files.0.error", Null}, {"files.0.errors", Number}, {"files.0.findings", Array}}},
        {"a file with errors and one that cannot be read",
         {"lint", "--json", "-q", noEds, missing},
         2,
         Object,
         {{"files.0.errors", Number},
          {"files.0.findings.0.line", Number},
          {"files.0.findings.0.column", Number},
          {"files.1.error", Text},
          {"files.1.errors", Null},
          {"files.1.findings", Null}}}}},
      {"diff",
       {{"same",
         {"diff", "--json", a, a},
         0,
         Object,
         {{"same_drive", Bool}, {"differences", Array}, {"error", Null}}},
        {"different",
         {"diff", "--json", a, b},
         1,
         Object,
         {{"same_drive", Bool},
          {"differences.0.number", Number},
          {"differences.0.field", Text},
          {"differences.0.old", Text},
          {"error", Null}}},
        {"a file that cannot be read",
         {"diff", "--json", a, missing},
         2,
         Object,
         {{"same_drive", Null}, {"summary", Null}, {"differences", Null}, {"error", Text}}}}},
      {"eeprom",
       {{"read",
         with(eeprom, {"--port", "virtual"}),
         0,
         Object,
         {{"items", Array},
          {"items.6.name", Text},
          {"items.6.register", Number},
          {"items.6.value", Number},
          {"items.6.error", Null},
          {"items.6.written", Null},
          {"written", Array},
          {"error", Null},
          {"problems", Array}}},
        {"written",
         {"eeprom", "write", "--json", "-q", "--port", "virtual", "--set", "dlen_in=4"},
         0,
         Object,
         {{"written.0.name", Text}, {"written.0.value", Number}, {"error", Null}}},
        {"the module keeps quiet",
         with(eeprom,
              {"--port", "virtual", "--baud", "38400", "--timeout", "30", "--retries", "0"}),
         1,
         Object,
         {{"items.6.value", Null}, {"items.6.error", Text}, {"error", Text}}},
        {"the port cannot be opened",
         with(eeprom, {"--port", noPort}),
         1,
         Object,
         {{"items.6.value", Null}, {"items.6.error", Text}, {"error", Text}}}}},
  };

  // For each outcome, the loop checks status, root type and the listed path types, then collects
  // every key path for the comparison across outcomes.
  for (const Command& command : commands) {
    SCOPED_TRACE(command.name);
    std::vector<std::map<std::string, std::set<int>>> keysOf;
    for (const Outcome& outcome : command.outcomes) {
      SCOPED_TRACE(outcome.what);
      const CliRun run = RunCli(outcome.args);
      EXPECT_EQ(run.Status, outcome.status) << run.Err;
      QJsonParseError error{};
      const QJsonDocument document =
          QJsonDocument::fromJson(QByteArray::fromStdString(run.Out), &error);
      // A run that prints no parseable JSON is reported as a failure and left out of keysOf, so
      // the comparison below covers only runs that did print JSON.
      if (error.error != QJsonParseError::NoError) {
        ADD_FAILURE() << "no JSON document: " << run.Out << run.Err;
        continue;
      }
      // The document holds either an array or an object. Wrapping it in a QJsonValue lets At and
      // CollectKeys walk it from the root.
      const QJsonValue root =
          document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
      EXPECT_EQ(root.type(), outcome.root) << run.Out;
      for (const auto& [path, type] : outcome.types) {
        // Undefined from At never equals an expected type, so a missing path fails here.
        EXPECT_EQ(At(root, path).type(), type) << path << " in " << run.Out;
      }
      keysOf.emplace_back();
      CollectKeys(root, "", keysOf.back());
    }
    // Every key of one outcome is there in every other, wherever both have
    // the object that holds it; its type is the same or null.
    for (std::size_t x = 0; x < keysOf.size(); ++x) {
      // Every ordered pair of outcomes is visited, so a key present in one outcome and absent in
      // another is reported whichever way round they come.
      for (std::size_t y = 0; y < keysOf.size(); ++y) {
        for (const auto& [path, types] : keysOf[x]) {
          // parent is the path up to its last "." or "[". For example, ".items[].value" gives
          // ".items[]", and ".error" gives the empty root path.
          const std::string parent = path.substr(0, path.find_last_of(".["));
          const auto holder = keysOf[y].find(parent);
          // Skips the root, array-element paths, and any key whose holder is absent or never an
          // object in the other outcome, such as out_of_range being null on failure.
          if (path.empty() || path.ends_with("[]") || holder == keysOf[y].end() ||
              !holder->second.contains(Object)) {
            continue;
          }
          const auto there = keysOf[y].find(path);
          if (there == keysOf[y].end()) {
            ADD_FAILURE() << path << " of \"" << command.outcomes[x].what << "\" missing in \""
                          << command.outcomes[y].what << "\"";
            continue;
          }
          // The types from both outcomes are merged and null is dropped, so a key may be null in
          // one outcome and hold a value in another, but never two different real types.
          std::set<int> all = types;
          all.insert(there->second.begin(), there->second.end());
          all.erase(Null);
          EXPECT_LE(all.size(), 1u) << path << " has more than one type";
        }
      }
    }
  }
}

}  // namespace
}  // namespace corvane
