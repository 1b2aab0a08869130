/*
 * Decides whether an identification reply fits a given family and builds the texts that tell the
 * user the drive answers as another family. AnswersAs decodes the reply with DecodeIdentity, and
 * any DecodeError counts as not answering. WrongFamilyHint and UnconfirmedFamilyText both phrase
 * family names through WithArticle, and they append the front end's advice only when one is set.
 */
#include "acquire/family_probe.h"

#include "acquire/drive_identity.h"
#include "acquire/reply_fields.h"
#include "eds/group_table.h"

namespace corvane {
namespace {

// Only a name that begins with an uppercase A, E, I, O or U takes "an", so "Orsolan HLW620"
// becomes "an Orsolan HLW620" and "Velko QDR Series" becomes "a Velko QDR Series". An empty name
// gets "a ".
std::string WithArticle(std::string_view name) {
  const bool vowel =
      !name.empty() && std::string_view("AEIOU").find(name.front()) != std::string_view::npos;
  return (vowel ? "an " : "a ") + std::string(name);
}

}  // namespace

bool AnswersAs(DriveFamily family, std::span<const std::uint16_t> registers) {
  try {
    const DriveIdentity identity = DecodeIdentity(registers, family);
    if (family == DriveFamily::LumetPx) {
      // PX decodes nothing of its reply, which a drive of the maker's own
      // family sends as well: only a code that names no series is a PX's.
      try {
        DecodeIdentity(registers, DriveFamily::VelkoQdr);
        return false;
      } catch (const DecodeError&) {
        return true;
      }
    }
    // An identity that decodes still fails if it reports more groups than MaxGroups.
    return identity.GroupCount <= MaxGroups;
  } catch (const DecodeError&) {
    return false;
  }
}

std::string WrongFamilyHint(DriveFamily chosen, DriveFamily found,
                            const FamilyChoiceAdvice& advice) {
  std::string hint = "This drive answers as " + WithArticle(FamilyName(found)) + ", not as " +
                     WithArticle(FamilyName(chosen));
  if (advice) hint += ": " + advice(found);
  return hint;
}

std::string UnconfirmedFamilyText(DriveFamily chosen, std::optional<DriveFamily> found,
                                  const FamilyChoiceAdvice& advice) {
  const std::string readOut =
      "The read-out as " + WithArticle(FamilyName(chosen)) + " found no parameters";
  // Without a found family the text names no family, and no advice is added.
  if (found) return readOut + ". " + WrongFamilyHint(chosen, *found, advice);
  return readOut + ", and the drive answered no family's identification as one";
}

}  // namespace corvane
