#pragma once
// The identity cells a read-out can leave empty: a family that reports no
// product identity of its own, or a series the program does not know. The user
// is asked for them before the EDS is composed, so the file neither names no
// product nor, worse, another drive's.

#include <string>
#include <string_view>
#include <vector>

#include "eds/eds_document.h"

namespace corvane {

struct IdentityValue {
  std::string Keyword;  // "ProdCode", "MajRev", ...
  std::string Value;
  bool Numeric = false;  // the EDS needs a number here (an empty one is an error)
};

// The empty ones of ProdCode, MajRev, MinRev, ProdName, Catalog ([Device]) and
// DescText ([File]), in that order, with their empty values.
std::vector<IdentityValue> MissingIdentity(const EdsDocument& document);

// Writes each value into its cell; an empty value leaves the cell as it is.
void FillIdentity(EdsDocument& document, const std::vector<IdentityValue>& values);

// Why text cannot be the value of a text identity keyword (ProdName, Catalog,
// DescText), or an empty string. The EDS holds it as single-byte (Latin-1)
// text between double quotes, so a character beyond Latin-1, a double quote,
// a semicolon, a backslash or a control character (a tab and line ends
// included) is refused, named with the keyword. text holds Unicode code points.
std::string IdentityTextProblem(std::string_view keyword, std::u32string_view text);

// The single-byte text of a value IdentityTextProblem accepts.
std::string IdentityLatin1(std::u32string_view text);

// What a numeric identity cell takes: a decimal number or a hexadecimal one
// with 0x, 0 to 65535 (the EDS holds them in 16 bits).
bool IsIdentityNumber(std::string_view text);

}  // namespace corvane
