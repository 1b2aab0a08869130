/*
 * Scans EDS bytes into sections, entries and fields, each with its line and column, and appends
 * syntax and byte-level findings. ParseEds builds one Scanner. Its Parse first rejects data that
 * looks binary, runs CheckBytes over the whole file, then alternates ReadSection and ReadEntry
 * over one cursor (pos_, line_, lineStart_) that Advance moves. ReadEntry hands the text after '='
 * to ReadFields, which calls ReadStrings for quoted fields, and an entry that cannot be read to
 * its ';' is recorded through Broken. Every finding except the closing summary passes through
 * Report, which lists at most kMostSyntaxFindings.
 */
#include "eds/lint/eds_syntax.h"

#include <cctype>

namespace corvane::lint {

namespace {

// A keyword ends at the first other character, so "Param-1 = ..." reads as keyword Param followed
// by a missing '='.
bool IsKeywordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

class Scanner {
 public:
  // Keeps only a view of bytes and a reference to findings, so both must outlive the Scanner.
  Scanner(std::string_view bytes, std::vector<LintFinding>& findings)
      : bytes_(bytes), findings_(findings) {}

  // The loop condition skips blanks and comments first, so ReadSection and ReadEntry always start
  // on a character that is neither. A binary file yields one finding and no sections.
  std::vector<Section> Parse() {
    if (const std::string binary = BinaryDataReason(bytes_); !binary.empty()) {
      Report(LintSeverity::Error, 1, 1, "the file " + binary + ": it is no EDS",
             "check that this is the EDS file you meant");
      return {};
    }
    CheckBytes();
    while (SkipSpace(), !AtEnd()) {
      if (Peek() == '[') {
        ReadSection();
      } else {
        ReadEntry();
      }
    }
    // The summary is pushed directly, past Report's cap, and is an error if any dropped finding
    // was one. For example, 1300 findings give 1000 listed plus "300 more findings ...".
    if (dropped_ != 0) {
      findings_.push_back(
          {droppedErrors_ != 0 ? LintSeverity::Error : LintSeverity::Warning, firstDroppedLine_, 1,
           std::to_string(dropped_) + " more findings from here on are not listed (" +
               std::to_string(droppedErrors_) + " errors, " +
               std::to_string(dropped_ - droppedErrors_) + " warnings)",
           "correct the ones listed and check the file again"});
    }
    return std::move(sections_);
  }

 private:
  bool AtEnd() const { return pos_ >= bytes_.size(); }
  char Peek() const { return bytes_[pos_]; }
  // Counts bytes from the start of the line, starting at 1; a tab counts as one.
  int Column() const { return static_cast<int>(pos_ - lineStart_) + 1; }

  // Only '\n' starts a new line, so a bare CR leaves line_ unchanged; CheckBytes reports such line
  // ends on its own.
  void Advance() {
    if (bytes_[pos_] == '\n') {
      ++line_;
      lineStart_ = pos_ + 1;
    }
    ++pos_;
  }

  void Report(LintSeverity severity, int line, int column, std::string message, std::string hint) {
    // Once kMostSyntaxFindings findings are listed, later reports only update the counters. The
    // summary is placed at the line of the first finding dropped.
    if (reported_ == kMostSyntaxFindings) {
      if (dropped_++ == 0) firstDroppedLine_ = line;
      if (severity == LintSeverity::Error) ++droppedErrors_;
      return;
    }
    ++reported_;
    findings_.push_back({severity, line, column, std::move(message), std::move(hint)});
  }
  void Error(std::string message, std::string hint) {
    Report(LintSeverity::Error, line_, Column(), std::move(message), std::move(hint));
  }

  // Line ends and bytes outside ASCII are judged over the whole file at once.
  void CheckBytes() {
    // Keeps its own line counters because it runs before parsing moves the cursor. Every LF
    // without a CR before it and every CR without an LF after it is counted, and all of them
    // become one finding at the first. Bytes outside ASCII are reported once per line, and each
    // control byte every time.
    int line = 1;
    std::size_t lineStart = 0;
    int bareLineEnds = 0;
    int firstBareLine = 0;
    bool nonAsciiOnLine = false;
    for (std::size_t k = 0; k < bytes_.size(); ++k) {
      const auto c = static_cast<unsigned char>(bytes_[k]);
      const int column = static_cast<int>(k - lineStart) + 1;
      const bool crlf = c == '\r' && k + 1 < bytes_.size() && bytes_[k + 1] == '\n';
      if ((c == '\n' && (k == 0 || bytes_[k - 1] != '\r')) || (c == '\r' && !crlf)) {
        if (bareLineEnds++ == 0) firstBareLine = line;
      } else if (c >= 128 && !nonAsciiOnLine) {
        nonAsciiOnLine = true;
        Report(LintSeverity::Warning, line, column,
               "byte " + std::to_string(c) + " is outside ASCII",
               "EDS files are ASCII; a reader may show another character here");
      } else if ((c < 32 && c != '\t' && c != '\r' && c != '\n') || c == 127) {
        Report(LintSeverity::Error, line, column, "control character " + std::to_string(c),
               "remove it or replace it with a blank");
      }
      if (c == '\n') {
        ++line;
        lineStart = k + 1;
        nonAsciiOnLine = false;
      }
    }
    if (bareLineEnds != 0) {
      Report(LintSeverity::Error, firstBareLine, 1,
             std::to_string(bareLineEnds) + " line(s) not ended by CR LF, the first one here",
             "end every line with carriage return and line feed");
    }
    // The column is one past the last byte of the last line, which has no line end.
    if (!bytes_.empty() && bytes_.back() != '\n') {
      Report(LintSeverity::Warning, line, static_cast<int>(bytes_.size() - lineStart) + 1,
             "the last line has no line end", "end the file with CR LF");
    }
  }

  // Blanks, line ends and $ comments.
  void SkipSpace() {
    // A '$' comment runs to the line end, but the '\n' is left for the next round to consume.
    while (!AtEnd()) {
      const char c = Peek();
      if (c == '$') {
        while (!AtEnd() && Peek() != '\n') Advance();
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        Advance();
      } else {
        return;
      }
    }
  }

  void SkipToLineEnd() {
    while (!AtEnd() && Peek() != '\n') Advance();
  }

  // The name is everything between '[' and ']' on one line, kept unstripped. A header cut off by
  // the line end is reported and its line skipped, so no section opens and the entries after it go
  // to the previous section.
  void ReadSection() {
    const int line = line_;
    Advance();  // '['
    std::string name;
    while (!AtEnd() && Peek() != ']' && Peek() != '\n' && Peek() != '\r') {
      name += Peek();
      Advance();
    }
    if (AtEnd() || Peek() != ']') {
      Error("section header without ']'", "write the header as [Name] on a line of its own");
      SkipToLineEnd();
      return;
    }
    Advance();
    // Anything after ']' on the same line is left to the main loop, which reads it as an entry.
    sections_.push_back({name, line, {}, {}, 0});
  }

  // What was just reported is why the entry is lost; a reader of the
  // section's entries learns of it here.
  void Broken(const std::string& keyword, int line) {
    // Nothing is recorded before the first section. The reason is taken from the last finding in
    // the vector at that moment. Only eight broken entries are kept per section, while BrokenCount
    // counts them all.
    if (sections_.empty()) return;
    Section& section = sections_.back();
    constexpr std::size_t kKept = 8;
    if (section.Broken.size() < kKept) {
      section.Broken.push_back({keyword, line, findings_.empty() ? "" : findings_.back().Message});
    }
    ++section.BrokenCount;
  }

  void ReadEntry() {
    const int line = line_;
    const int column = Column();
    std::string keyword;
    while (!AtEnd() && IsKeywordChar(Peek())) {
      keyword += Peek();
      Advance();
    }
    // Peek is valid here because Parse calls ReadEntry only when the cursor is not at the end.
    if (keyword.empty()) {
      Error(std::string("unexpected '") + Peek() + "'", "an entry starts with a keyword");
      Broken(keyword, line);
      SkipToLineEnd();
      return;
    }
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t')) Advance();
    if (AtEnd() || Peek() != '=') {
      Report(LintSeverity::Error, line, column, "keyword " + keyword + " without '='",
             "write entries as Keyword = value;");
      Broken(keyword, line);
      SkipToLineEnd();
      return;
    }
    Advance();
    Entry entry{keyword, line, column, {}};
    // ReadFields has already reported why it failed, and parsing resumes wherever it stopped.
    if (!ReadFields(entry)) {
      Broken(keyword, line);
      return;
    }
    // An entry before any header is read in full, reported and discarded, with no Broken record.
    if (sections_.empty()) {
      Report(LintSeverity::Error, line, column, "entry " + keyword + " before any section",
             "put it under its [Section] header");
      return;
    }
    sections_.back().Entries.push_back(std::move(entry));
  }

  // Fields up to the entry's ';'. False when the entry is broken.
  bool ReadFields(Entry& entry) {
    for (;;) {
      SkipSpace();
      // A '[' where a field should start means the ';' is missing. Returning without consuming it
      // lets the main loop open that section.
      if (AtEnd() || Peek() == '[') {
        Report(LintSeverity::Error, entry.Line, entry.Column,
               "entry " + entry.Keyword + " is not ended by ';'", "end the entry with a semicolon");
        return false;
      }
      Field field{{}, false, line_, Column()};
      if (Peek() == '"') {
        if (!ReadStrings(field)) return false;
      } else {
        while (!AtEnd() && Peek() != ',' && Peek() != ';' && Peek() != '$' && Peek() != '\r' &&
               Peek() != '\n') {
          // The loop stops at '$', so a comment after a value is skipped by the SkipSpace that
          // follows. A quote inside a value, as in 12"3, abandons the whole entry.
          if (Peek() == '"') {
            Error("double quote inside an unquoted field", "quote the whole value");
            SkipToLineEnd();
            return false;
          }
          field.Text += Peek();
          Advance();
        }
        // SkipSpace has already skipped the leading blanks, and the trailing ones are trimmed
        // here. A field of only blanks, as in "A = ,;", stays empty.
        while (!field.Text.empty() && (field.Text.back() == ' ' || field.Text.back() == '\t')) {
          field.Text.pop_back();
        }
      }
      SkipSpace();
      // Fields may continue on later lines, because SkipSpace crosses line ends. The hint guesses
      // a missing ';' when the next thing is a keyword character, a header or the end of the file.
      if (AtEnd() || (Peek() != ',' && Peek() != ';')) {
        Report(LintSeverity::Error, field.Line, field.Column,
               "entry " + entry.Keyword + ": expected ',' or ';' after a field",
               AtEnd() || Peek() == '[' || IsKeywordChar(Peek()) ? "end the entry with a semicolon"
                                                                 : "separate fields with commas");
        return false;
      }
      entry.Fields.push_back(std::move(field));
      const bool last = Peek() == ';';
      Advance();
      if (last) return true;
    }
  }

  // One or more adjacent quoted strings, joined.
  bool ReadStrings(Field& field) {
    // Adjacent strings are joined without a separator, so "ab" "cd" gives abcd. A backslash is
    // dropped and the character after it kept, so "a\b" gives ab.
    field.Quoted = true;
    while (!AtEnd() && Peek() == '"') {
      Advance();
      for (;;) {
        if (AtEnd() || Peek() == '\n' || Peek() == '\r') {
          Report(LintSeverity::Error, field.Line, field.Column, "string not closed on its line",
                 "close the string with a double quote");
          return false;
        }
        const char c = Peek();
        Advance();
        if (c == '"') break;
        if (c == '\\') {
          // Advance has already passed the backslash, hence Column() - 1.
          Report(LintSeverity::Warning, line_, Column() - 1, "backslash inside a string",
                 "readers take it as the start of an escape sequence; use '/' instead");
          if (!AtEnd() && Peek() != '\n' && Peek() != '\r') {
            field.Text += Peek();
            Advance();
          }
          continue;
        }
        field.Text += c;
      }
      // A string may be continued by another on the same or the next line.
      const std::size_t save = pos_;
      // When no further string follows, the cursor and line counters go back to just after the
      // closing quote. ReadFields' own SkipSpace and its ',' or ';' check then start from there.
      const int saveLine = line_;
      const std::size_t saveStart = lineStart_;
      SkipSpace();
      if (AtEnd() || Peek() != '"') {
        pos_ = save;
        line_ = saveLine;
        lineStart_ = saveStart;
        return true;
      }
    }
    return true;
  }

  std::string_view bytes_;
  std::vector<LintFinding>& findings_;
  std::size_t reported_ = 0;
  std::size_t dropped_ = 0;
  std::size_t droppedErrors_ = 0;
  int firstDroppedLine_ = 0;
  std::vector<Section> sections_;
  std::size_t pos_ = 0;
  int line_ = 1;
  std::size_t lineStart_ = 0;
};

}  // namespace

// Only the first 64 KiB are counted. Text passes when control bytes are at most a fifth of the
// sample and control plus high bytes at most a quarter. Of 1000 bytes, 150 control and 120 high
// fail the second test, since 270 × 4 = 1080 exceeds 1000.
std::string BinaryDataReason(std::string_view bytes) {
  // Text, even a drive's with NUL padding in its names or Latin-1 in its units,
  // has few control bytes and few above ASCII; random or compressed data has
  // about one in nine of the first and one in two of the second.
  constexpr std::size_t kSample = 64 * 1024;
  const std::string_view sample = bytes.substr(0, kSample);
  std::size_t control = 0;
  std::size_t high = 0;
  for (const char c : sample) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n') || byte == 0x7F) {
      ++control;
    } else if (byte >= 0x80) {
      ++high;
    }
  }
  // An empty input counts as text, so it gives an empty reason.
  if (sample.empty() || (control * 5 <= sample.size() && (control + high) * 4 <= sample.size())) {
    return {};
  }
  return "holds binary data, not text: of its first " + std::to_string(sample.size()) + " bytes, " +
         std::to_string(control) + " are control bytes and " + std::to_string(high) +
         " lie above ASCII";
}

// Findings are appended to, not cleared.
std::vector<Section> ParseEds(std::string_view bytes, std::vector<LintFinding>& findings) {
  return Scanner(bytes, findings).Parse();
}

}  // namespace corvane::lint
