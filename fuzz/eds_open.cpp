// Opening any bytes as an EDS file into the document.
//
// Properties: it returns or throws EdsReadError (no crash, no hang), and a
// throw leaves the document as it was; once opened, the EDS text is the file's
// own text (CR LF as '\n') and marked saved; a file opened for editing
// recomposes to exactly that text, and one opened for viewing says why and is
// not complete, so nothing recomposes it.

#include <cstdint>
#include <string>
#include <string_view>

#include "eds/eds_document.h"
#include "eds/eds_writer.h"
#include "eds/files/eds_open.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string text;
  for (std::size_t k = 0; k < size; ++k) {
    if (!(bytes[k] == '\r' && k + 1 < size && bytes[k + 1] == '\n')) text += bytes[k];
  }
  corvane::EdsDocument document;
  document.EdsText.SetText("before");
  corvane::OpenedEds opened;
  try {
    opened = corvane::OpenEds(document, bytes);
  } catch (const corvane::EdsReadError&) {
    CORVANE_FUZZ_CHECK(document.EdsText.Text() == "before", "a refused file changed the text");
    return 0;
  }
  CORVANE_FUZZ_CHECK(document.EdsText.Text() == text, "the text is not the file's");
  CORVANE_FUZZ_CHECK(!document.EdsTextUnsaved(), "an opened text counts as unsaved");
  CORVANE_FUZZ_CHECK(document.TablesComplete() == opened.Editable(), "complete %d, editable %d",
                     document.TablesComplete(), opened.Editable());
  CORVANE_FUZZ_CHECK(document.ViewOnlyReason() == opened.ViewOnlyReason, "two reasons");
  if (opened.Editable()) {
    const std::string again =
        corvane::CreateEDS(document,
                           document.LayoutFamily().value_or(corvane::DriveFamily::LumetPx))
            .Text;
    CORVANE_FUZZ_CHECK(again == text, "an editable file recomposes to other text (%zu bytes, %zu)",
                       again.size(), text.size());
  }
  return 0;
}
