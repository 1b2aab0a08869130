#pragma once
// Writes the EDS text to a file: single-byte text, every line ended by CR LF.
// The file is written beside the target and put in its place only when the
// whole text is written, so a failure leaves an existing file as it was.

#include <QString>

#include <functional>
#include <memory>
#include <string_view>

class QIODevice;

namespace corvane {

struct SaveResult {
  QString Error;  // empty when the file was written

  bool Ok() const { return Error.isEmpty(); }
};

// Why path cannot take a saved file ("it is a device, ..."), or an empty
// string. A save puts a new regular file in the target's place, so an existing
// target that is not a regular file (a device, a FIFO, a socket, a folder, or a
// link to one) is refused and left as it is; a missing target or a regular
// file (also through a link) is fine.
QString SaveTargetProblem(const QString& path);

// Lets a test put a device between the writer and the file (to fail a write);
// the returned device forwards to target.
using SaveDeviceFilter = std::function<std::unique_ptr<QIODevice>(QIODevice& target)>;

// The EdsText bytes, as held.
SaveResult SaveEdsText(std::string_view text, const QString& path,
                       const SaveDeviceFilter& filter = {});

// Text as a user typed it: a character beyond single-byte text (Latin-1) is
// refused with its line and column instead of being written as something else.
SaveResult SaveEdsText(const QString& text, const QString& path,
                       const SaveDeviceFilter& filter = {});

// Any other file the program writes (an export): bytes as given, put in place
// the same way. The message of a failure names what (e.g. "the parameter
// export") and the path.
SaveResult SaveFileBytes(std::string_view bytes, const QString& path, const QString& what);

}  // namespace corvane
