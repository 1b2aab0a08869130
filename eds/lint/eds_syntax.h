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

struct Section {
  std::string Name;  // without the brackets
  int Line = 0;
  std::vector<Entry> Entries;
};

// Sections in file order; syntax and byte-level findings are appended to findings.
std::vector<Section> ParseEds(std::string_view bytes, std::vector<LintFinding>& findings);

// The checker's rules over sections ParseEds gave, added to its findings and
// all of them put in file order: what LintEds gives, for a caller that reads
// the sections too and parses only once.
std::vector<LintFinding> CheckSections(const std::vector<Section>& sections,
                                       std::vector<LintFinding> findings);

}  // namespace corvane::lint
