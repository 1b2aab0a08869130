#pragma once
// Two EDS files compared by meaning: identity keywords, parameters field by
// field and groups, each difference with its old and new value and a line for
// the user. Numbers compare by value (0x64 equals 100, 060 equals 60), text
// exactly. The dates and times of [File] are listed but alone do not make two
// files describe different drives.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "eds/files/eds_contents.h"

namespace corvane {

enum class EdsDifferenceKind {
  Keyword,           // a keyword of [File], [Device], [ParamClass], ... in both
  KeywordAdded,      // only in the second file
  KeywordRemoved,    // only in the first file
  ParameterAdded,    // only in the second file
  ParameterRemoved,  // only in the first file
  ParameterChanged,  // one field of a parameter in both
  GroupAdded,
  GroupRemoved,
  GroupRenamed,
  GroupMembers,
  // A section or keyword, a parameter, a group that one file gives more than
  // once: that file is ambiguous, and the two are never called the same.
  KeywordGivenTwice,
  ParameterGivenTwice,
  GroupGivenTwice,
};

struct EdsDifference {
  EdsDifferenceKind Kind = EdsDifferenceKind::Keyword;
  // "[Device] ProdName", "Param57" or "Group2".
  std::string Place;
  // The parameter's or group's number; 0 for a keyword.
  std::uint32_t Number = 0;
  // The parameter field that changed ("maximum"); empty otherwise.
  std::string Field;
  // As the files write them; empty on the side that lacks it. Members are
  // listed "1, 2, 3". For a place given twice, the lines of its copies
  // ("lines 12, 40") on the side of the file that has them.
  std::string Old;
  std::string New;
  // A date or time of [File]: listed, but no sign of another drive.
  bool DateOnly = false;
  // "Param57 DC BRAKE CURRENT: maximum 100 -> 90".
  std::string Line;
};

// In order: keywords as the first file lists them (then those only the second
// has), parameters by number, groups by number.
std::vector<EdsDifference> DiffEds(const EdsContents& a, const EdsContents& b);

// True when nothing but dates and times differ (and neither file gives
// anything twice).
bool SameDrive(std::span<const EdsDifference> differences);

// One line: how many differences of which kind, and the verdict.
std::string DiffSummary(std::span<const EdsDifference> differences);

// "(date only)" or "(time only)" for a date or time of [File] (the mark that it
// alone says nothing about the drive); empty for any other difference.
std::string DateOnlyMark(const EdsDifference& difference);

// Where a difference belongs when listed in sections.
enum class EdsDifferenceSection { Identity, Parameters, Groups };
EdsDifferenceSection SectionOf(const EdsDifference& difference);

}  // namespace corvane
