/*
 * Checks SaveEdsText and SaveFileBytes in a fresh temporary folder. A save writes every line ended
 * by CR LF, adds a missing last line end and replaces an existing file. A failed save leaves the
 * old file as it was, leaves no other file in the folder, and returns an error naming the path and
 * the reason. The failures tried are an injected write error, a target that is missing or not a
 * regular file, a read-only or immutable file, a name the file system refuses, and typed
 * characters beyond one byte.
 */
#include "eds/qt/eds_save.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "output_targets.h"

namespace corvane {
namespace {

std::string ReadBytes(const QString& path) {
  QFile file(path);
  // An unreadable or missing file reads as "<missing>", which differs from any expected contents.
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll().toStdString();
}

// WriteOnly truncates, so each call leaves exactly these bytes in the file.
void WriteBytes(const QString& path, const std::string& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Files in the folder: a failed save leaves no temporary file behind either.
QStringList Entries(const QTemporaryDir& dir) {
  // Hidden and system entries are listed too, so a dot-named or special leftover beside the target
  // still counts.
  return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Each test gets its own QTemporaryDir, removed when the fixture is destroyed.
class EdsSaveTest : public ::testing::Test {
 protected:
  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

  QTemporaryDir dir;
};

TEST_F(EdsSaveTest, WritesEveryLineWithCrLfAndReplacesAnExistingFile) {
  struct Case {
    std::string Text;
    std::string Bytes;
  };
  // Every LF becomes CR LF; text whose last line has no end gets CR LF added. NUL and high bytes
  // pass through unchanged: the 5-byte text is written as 6 bytes.
  const Case cases[] = {
      {"", ""},  // before any read-out: an empty file
      {"[File]\n        x;\n\n", "[File]\r\n        x;\r\n\r\n"},
      {"typed\nno end", "typed\r\nno end\r\n"},
      {std::string("a\0\xe9\xff\n", 5), std::string("a\0\xe9\xff\r\n", 6)},
  };
  for (const Case& c : cases) {
    // The old contents are longer than any new text, so a save that left the old file's tail in
    // place would fail the comparison.
    WriteBytes(Path("drive.eds"), "old contents that are longer than the new ones");
    const SaveResult result = SaveEdsText(c.Text, Path("drive.eds"));
    EXPECT_TRUE(result.Ok()) << result.Error.toStdString();
    EXPECT_EQ(ReadBytes(Path("drive.eds")), c.Bytes);
  }
  EXPECT_EQ(Entries(dir), QStringList{QStringLiteral("drive.eds")});
}

// Forwards the first bytes to the file, then fails as a full disk would.
class FailingDevice : public QIODevice {
 public:
  // Opens itself write-only at once so writes are accepted; failAfter is how many bytes reach the
  // target before writes fail.
  FailingDevice(QIODevice& target, qint64 failAfter) : target_(target), left_(failAfter) {
    open(QIODevice::WriteOnly);
  }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  // Forwards at most left_ bytes per call. Once left_ reaches 0, every write fails with a
  // disk-full message: with 10, the first write passes 10 bytes on and the next one fails.
  qint64 writeData(const char* data, qint64 size) override {
    if (left_ == 0) {
      setErrorString(QStringLiteral("No space left on device"));
      return -1;
    }
    const qint64 n = target_.write(data, std::min(size, left_));
    left_ -= n;
    return n;
  }

 private:
  QIODevice& target_;
  qint64 left_;
};

TEST_F(EdsSaveTest, WriteFailureLeavesTheOldFileAsItWas) {
  WriteBytes(Path("drive.eds"), "the good old file\r\n");
  const SaveResult result =
      SaveEdsText(std::string_view("[File]\nmore text than ten bytes\n"), Path("drive.eds"),
                  [](QIODevice& target) { return std::make_unique<FailingDevice>(target, 10); });
  EXPECT_FALSE(result.Ok());
  EXPECT_NE(result.Error.toStdString().find("No space left on device"), std::string::npos)
      << result.Error.toStdString();
  EXPECT_EQ(ReadBytes(Path("drive.eds")), "the good old file\r\n");
  EXPECT_EQ(Entries(dir), QStringList{QStringLiteral("drive.eds")});
}

TEST_F(EdsSaveTest, TargetsThatCannotBeWrittenAreRefusedWithTheReason) {
  // A folder named like an EDS file, and a path inside a folder that does not exist; both must be
  // refused without creating the folder or writing into it.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.eds")));
  for (const char* name : {"missing/drive.eds", "folder.eds"}) {
    const SaveResult result = SaveEdsText(std::string_view("[File]\n"), Path(name));
    EXPECT_FALSE(result.Ok()) << name;
    EXPECT_NE(result.Error.toStdString().find(Path(name).toStdString()), std::string::npos)
        << result.Error.toStdString();
  }
  EXPECT_FALSE(QFile::exists(Path("missing")));
  EXPECT_TRUE(QDir(Path("folder.eds")).isEmpty());
}

// A save puts a new regular file in its target's place: a device, a FIFO, a
// socket or a folder there (or a link to one) is refused and left as it was,
// and nothing is left beside it.
TEST_F(EdsSaveTest, OnlyARegularFileOrANewNameTakesASave) {
  using Save = std::function<SaveResult(const QString&)>;
  // Three ways of saving: EDS text as bytes, EDS text typed in the window, and a parameter export
  // with its description for messages.
  const std::pair<const char*, Save> saves[] = {
      {"EDS", [](const QString& path) { return SaveEdsText(std::string_view("[File]\n"), path); }},
      {"typed EDS",
       [](const QString& path) { return SaveEdsText(QStringLiteral("[File]\n"), path); }},
      {"export",
       [](const QString& path) {
         return SaveFileBytes("a,b\r\n", path, QStringLiteral("the parameter export"));
       }},
  };
  for (const auto& [what, save] : saves) {
    QTemporaryDir folder;
    // The set of names now in the folder, listed again after all saves to spot leftovers.
    const auto names = [&folder] {
      std::set<std::string> found;
      for (const auto& entry : std::filesystem::directory_iterator(folder.path().toStdString())) {
        found.insert(entry.path().filename().string());
      }
      return found;
    };
    const auto targets = fakes::MakeOutputTargets(folder.path().toStdString());
    std::set<std::string> expected = names();
    // The only new entry a save may leave is missing.out; every other target must keep its name
    // and kind.
    expected.insert("missing.out");
    for (const fakes::OutputTarget& target : targets) {
      SCOPED_TRACE(std::string(what) + " to a " + target.Name);
      const QString path = QString::fromStdString(target.Path);
      const auto kindBefore = fakes::KindAt(target.Path);
      const SaveResult result = save(path);
      // Targets that take a file must hold a regular file after the save.
      if (target.TakesAFile) {
        EXPECT_TRUE(result.Ok()) << result.Error.toStdString();
        EXPECT_TRUE(std::filesystem::is_regular_file(target.Path));
        continue;
      }
      EXPECT_FALSE(result.Ok());
      // A refusal must be explained in both places: SaveTargetProblem and the save's own error,
      // which names the path followed by ": it is ".
      EXPECT_TRUE(SaveTargetProblem(path).contains(QStringLiteral("not a regular file")));
      EXPECT_NE(result.Error.toStdString().find(target.Path + ": it is "), std::string::npos)
          << result.Error.toStdString();
      // The kind of entry at the path must be the same after the refused save.
      EXPECT_EQ(fakes::KindAt(target.Path), kindBefore);
    }
    // Nothing left beside them (a refused save's temporary file).
    EXPECT_EQ(names(), expected) << what;
  }
}

// Marks a file immutable, which holds back even the superuser (CI runs as
// root), and lifts the mark again so the folder can be removed.
class ImmutableMark {
 public:
  // Tries to set the mark at once; Set reports whether that worked, and the destructor lifts the
  // mark only then.
  explicit ImmutableMark(const QString& path) : path_(path.toLocal8Bit()) { set_ = Apply(true); }
  ~ImmutableMark() {
    if (set_) Apply(false);
  }
  bool Set() const { return set_; }

 private:
  // Reads the inode flags, sets or clears the immutable flag and writes them back. It returns
  // false when the file cannot be opened or either ioctl fails, as on a file system without such
  // flags.
  bool Apply(bool on) const {
    const int fd = open(path_.constData(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return done;
  }

  QByteArray path_;
  bool set_ = false;
};

TEST_F(EdsSaveTest, ReadOnlyTargetIsLeftAsItWas) {
  WriteBytes(Path("drive.eds"), "kept\r\n");
  std::optional<ImmutableMark> mark;
  // Permissions do not stop the superuser, so the immutable mark stands in for them there; the
  // test is skipped if the mark cannot be set.
  if (geteuid() == 0) {
    mark.emplace(Path("drive.eds"));
    if (!mark->Set())
      GTEST_SKIP() << "the superuser ignores permissions, and this file system "
                      "cannot mark a file immutable";
  } else {
    // As an ordinary user, read permission alone is enough to make the save fail.
    ASSERT_TRUE(QFile::setPermissions(Path("drive.eds"), QFile::ReadOwner | QFile::ReadUser));
  }
  const SaveResult result = SaveEdsText(std::string_view("[File]\n"), Path("drive.eds"));
  EXPECT_FALSE(result.Ok());
  EXPECT_NE(result.Error.toStdString().find(Path("drive.eds").toStdString()), std::string::npos)
      << result.Error.toStdString();
  EXPECT_EQ(ReadBytes(Path("drive.eds")), "kept\r\n");
  EXPECT_EQ(Entries(dir), QStringList{QStringLiteral("drive.eds")});
}

TEST_F(EdsSaveTest, NamesTheFileSystemRefusesAreReportedAndWriteNothing) {
  WriteBytes(Path("drive.eds"), "kept\r\n");
  // A 304-character name, beyond the 255-byte name limit of common Linux file systems, and a name
  // with a NUL character inside it.
  const QString tooLong = QString(300, QLatin1Char('d')) + QStringLiteral(".eds");
  const QString withNul = QStringLiteral("dri") + QChar(u'\0') + QStringLiteral("ve.eds");
  for (const QString& name : {tooLong, withNul}) {
    const SaveResult result = SaveEdsText(std::string_view("[File]\n"), dir.filePath(name));
    EXPECT_FALSE(result.Ok()) << name.size();
    EXPECT_TRUE(result.Error.startsWith(QStringLiteral("Cannot save the EDS file ")))
        << result.Error.toStdString();
    // Some reason must follow ".eds: ", so the message is longer than that marker's position plus
    // its 6 characters.
    EXPECT_GT(result.Error.size(), result.Error.indexOf(QStringLiteral(".eds: ")) + 6)
        << "no reason given: " << result.Error.toStdString();
  }
  EXPECT_EQ(ReadBytes(Path("drive.eds")), "kept\r\n");
  EXPECT_EQ(Entries(dir), QStringList{QStringLiteral("drive.eds")});
}

TEST_F(EdsSaveTest, TypedTextBeyondSingleByteIsRefusedWithItsPlace) {
  struct Case {
    QString Text;
    std::string Place;
  };
  const Case cases[] = {
      {QStringLiteral("[File]\n  price 5 \u20ac;\n"), "(U+20ac) in line 2, column 11"},
      {QStringLiteral("ok\n\U0001F600"), "(U+1f600) in line 2, column 1"},
  };
  for (const Case& c : cases) {
    WriteBytes(Path("drive.eds"), "kept\r\n");
    const SaveResult result = SaveEdsText(c.Text, Path("drive.eds"));
    EXPECT_FALSE(result.Ok());
    EXPECT_NE(result.Error.toStdString().find(c.Place), std::string::npos)
        << result.Error.toStdString();
    EXPECT_EQ(ReadBytes(Path("drive.eds")), "kept\r\n");
  }
  // Latin-1 characters are single bytes and are written as such.
  EXPECT_TRUE(SaveEdsText(QStringLiteral("50 \u00b0C\n"), Path("drive.eds")).Ok());
  EXPECT_EQ(ReadBytes(Path("drive.eds")),
            "50 \xb0"
            "C\r\n");
}

}  // namespace
}  // namespace corvane
