/*
 * Saves text or bytes to a path through QSaveFile, so everything goes to a temporary file that
 * replaces the target only on commit. SaveEdsText and SaveFileBytes follow the same steps: they
 * refuse a path holding NUL or an existing target that SaveTargetProblem rejects, then open the
 * file, write with WriteAll, drop the temporary file on a failed write and commit otherwise. The
 * QString overload of SaveEdsText first refuses any character above Latin-1, giving its line and
 * column, and then hands the converted bytes to the byte overload. Every outcome is a SaveResult
 * whose message is empty on success.
 */
#include "eds/qt/eds_save.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <filesystem>
#include <string>
#include <system_error>

#include "eds/eds_file_bytes.h"

namespace corvane {

namespace {

// Native separators make the path read as the platform writes it, with backslashes on Windows.
QString CannotSave(const QString& path, const QString& reason) {
  return QStringLiteral("Cannot save the EDS file %1: %2")
      .arg(QDir::toNativeSeparators(path), reason);
}

// QIODevice::write may take fewer bytes than asked, so the loop moves on by what was written; a
// return of 0 or -1 ends it with false, so a device that takes nothing cannot loop forever. Empty
// bytes give true without any write call.
bool WriteAll(QIODevice& device, std::string_view bytes) {
  qint64 done = 0;
  const auto size = static_cast<qint64>(bytes.size());
  while (done < size) {
    const qint64 written = device.write(bytes.data() + done, size - done);
    if (written <= 0) return false;
    done += written;
  }
  return true;
}

// Any type not named here, such as unknown, reads as "a special file".
const char* KindName(std::filesystem::file_type type) {
  using std::filesystem::file_type;
  switch (type) {
    case file_type::directory:
      return "a folder";
    case file_type::character:
    case file_type::block:
      return "a device";
    case file_type::fifo:
      return "a FIFO (named pipe)";
    case file_type::socket:
      return "a socket";
    default:
      break;
  }
  return "a special file";
}

}  // namespace

QString SaveTargetProblem(const QString& path) {
  namespace fs = std::filesystem;
  // encodeName gives the system's own file-name encoding, so the standard path names the same file
  // QFile would open.
  const fs::path target(QFile::encodeName(path).toStdString());
  std::error_code error;
  // status follows links, so a link to a regular file reads as regular and a link to nothing as
  // not_found.
  const fs::file_status status = fs::status(target, error);
  // A missing target (or a link to nothing) is created; what cannot be looked
  // at is left to the save itself, which names the system's reason.
  if (error || status.type() == fs::file_type::not_found ||
      status.type() == fs::file_type::regular) {
    return {};
  }
  // symlink_status does not follow the link, so this tells whether the path itself is a link; if
  // it fails, is_symlink is false and the message leaves out "a link to".
  const bool link = fs::is_symlink(fs::symlink_status(target, error));
  const QString kind = QString::fromLatin1(KindName(status.type()));
  // For example, a link to a FIFO gives "it is a link to a FIFO (named pipe), not a regular file;
  // ...".
  return QStringLiteral(
             "it is %1%2, not a regular file; a save would put a new file in its place, "
             "so it is left as it is")
      .arg(link ? QStringLiteral("a link to ") : QString(), kind);
}

SaveResult SaveEdsText(std::string_view text, const QString& path, const SaveDeviceFilter& filter) {
  // The system would end the name at a NUL and write to a file nobody asked for.
  if (path.contains(QChar(u'\0'))) {
    return {CannotSave(path, QStringLiteral("a file name cannot hold the character NUL"))};
  }
  // Checked before QSaveFile exists, because a commit would put a regular file in place of a
  // folder, device or pipe.
  if (const QString problem = SaveTargetProblem(path); !problem.isEmpty()) {
    return {CannotSave(path, problem)};
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {CannotSave(path, file.errorString())};
  // With no filter, or a filter that returns null, the bytes go straight to the save file.
  std::unique_ptr<QIODevice> filtered = filter ? filter(file) : nullptr;
  QIODevice& device = filtered ? *filtered : file;
  if (!WriteAll(device, EdsFileBytes(text))) {
    // The reason is taken before cancelWriting; a device that gives no error text gets "write
    // failed".
    const QString reason = device.errorString();
    // Cancelling means no commit can follow, so the temporary file is dropped and the target stays
    // as it was.
    file.cancelWriting();
    return {CannotSave(path, reason.isEmpty() ? QStringLiteral("write failed") : reason)};
  }
  // The filter device is destroyed before the commit, so nothing still writes through it to the
  // file it forwards to.
  filtered.reset();
  // The commit puts the file in the target's place; a failure here also leaves the target
  // unchanged.
  if (!file.commit()) return {CannotSave(path, file.errorString())};
  return {};
}

// Takes the same steps as the byte overload of SaveEdsText, without a filter, but its messages
// name what.
SaveResult SaveFileBytes(std::string_view bytes, const QString& path, const QString& what) {
  const auto cannot = [&](const QString& reason) {
    return SaveResult{QStringLiteral("Cannot save %1 to %2: %3")
                          .arg(what, QDir::toNativeSeparators(path), reason)};
  };
  if (path.contains(QChar(u'\0'))) {
    return cannot(QStringLiteral("a file name cannot hold the character NUL"));
  }
  if (const QString problem = SaveTargetProblem(path); !problem.isEmpty()) return cannot(problem);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return cannot(file.errorString());
  if (!WriteAll(file, bytes)) {
    const QString reason = file.errorString();
    file.cancelWriting();
    return cannot(reason.isEmpty() ? QStringLiteral("write failed") : reason);
  }
  if (!file.commit()) return cannot(file.errorString());
  return {};
}

// Columns count from 1 and only line feeds start a line, so a carriage return takes up a column.
SaveResult SaveEdsText(const QString& text, const QString& path, const SaveDeviceFilter& filter) {
  int line = 1;
  int column = 1;
  for (qsizetype k = 0; k < text.size(); ++k) {
    const QChar c = text[k];
    if (c.unicode() > 0xFF) {
      // A character beyond U+FFFF is a surrogate pair and is shown whole with its full code; a
      // lone surrogate is shown with its own code.
      const bool pair = c.isHighSurrogate() && k + 1 < text.size() && text[k + 1].isLowSurrogate();
      const char32_t code = pair ? QChar::surrogateToUcs4(c, text[k + 1]) : c.unicode();
      return {CannotSave(path, QStringLiteral("the EDS text holds the character %1 (U+%2) in line "
                                              "%3, column %4, which an EDS file cannot hold; "
                                              "replace it and save again")
                                   .arg(text.mid(k, pair ? 2 : 1))
                                   .arg(static_cast<uint>(code), 4, 16, QLatin1Char('0'))
                                   .arg(line)
                                   .arg(column))};
    }
    if (c == QLatin1Char('\n')) {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  // Every character is at most 0xFF here, so the conversion keeps each one unchanged.
  const QByteArray bytes = text.toLatin1();
  return SaveEdsText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                     path, filter);
}

}  // namespace corvane
