#pragma once
// The syntax layer of the EDS checker: splits a file into sections and
// "Keyword = field, field, ...;" entries (which may span lines), with line and
// column of every piece, reporting what breaks the syntax on the way.

#include <string>
#include <string_view>
#include <vector>

#include "eds/lint/eds_lint.h"

namespace corvane::lint {

struct Field {
  std::string Text;  // unquoted text (trimmed), or the string's contents
  bool Quoted = false;
  int Line = 0;
  int Column = 0;
};

struct Entry {
  std::string Keyword;
  int Line = 0;
  int Column = 0;
  std::vector<Field> Fields;
};

// An entry the scanner could not read to its ';' (or a line that starts no
// entry): it is in no section's Entries.
struct BrokenEntry {
  std::string Keyword;  // empty for a line that starts with no keyword
  int Line = 0;
  std::string Reason;  // the checker's finding
};

struct Section {
  std::string Name;  // without the brackets
  int Line = 0;
  std::vector<Entry> Entries;
  // The first few entries that could not be read, and how many there were.
  std::vector<BrokenEntry> Broken;
  std::size_t BrokenCount = 0;
};

// Why bytes are binary data rather than text (judged on their start, so a
// large file of random bytes is told at once), or an empty string.
std::string BinaryDataReason(std::string_view bytes);

// At most this many syntax and byte-level findings are listed; one more then
// counts the rest, so a file of random bytes cannot flood memory or a terminal.
inline constexpr std::size_t kMostSyntaxFindings = 1000;

// Sections in file order; syntax and byte-level findings are appended to findings.
std::vector<Section> ParseEds(std::string_view bytes, std::vector<LintFinding>& findings);

// The checker's rules over sections ParseEds gave, added to its findings and
// all of them put in file order: what LintEds gives, for a caller that reads
// the sections too and parses only once.
std::vector<LintFinding> CheckSections(const std::vector<Section>& sections,
                                       std::vector<LintFinding> findings);

}  // namespace corvane::lint
