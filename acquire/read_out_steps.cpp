#include "acquire/read_out_sequencer.h"

// The four steps of the walk: what each decoded reply does to the document and
// which request comes next. The pacing and checking of the exchanges lives in
// read_out_sequencer.cpp.

#include <algorithm>

#include "acquire/attribute_decoder.h"
#include "acquire/drive_identity.h"
#include "acquire/group_list.h"
#include "eds/eds_document.h"
#include "link/frames.h"
#include "link/modbus_timing.h"

namespace corvane {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr std::uint16_t kGroupSizeRegisters = 1;

}  // namespace

void ReadOutSequencer::StepIdentity(const std::vector<std::uint16_t>& registers) {
  const DriveIdentity identity = DecodeIdentity(registers, settings_.Family);
  if (identity.GroupCount > MaxGroups) {
    throw IdentityRefused{"The drive reports " + std::to_string(identity.GroupCount) +
                          " parameter groups; at most " + std::to_string(MaxGroups) +
                          " can be read"};
  }
  groupCount_ = identity.GroupCount;
  document_->GroupCount = groupCount_;
  series_ = identity.Series();
  if (const auto caption = WriteIdentity(*document_, settings_.Family, identity)) {
    view_.DriveCaption(*caption);
  }
  // No request lies between identity and group sizes, so nothing is gained by a
  // wait: state 2 runs at once and its first request goes out after the line's
  // silence, like every other.
  acquisitionState_ = 2;
  StepGroupSizes(nullptr);
}

void ReadOutSequencer::StepGroupSizes(const std::vector<std::uint16_t>* registers) {
  const std::uint8_t groupCount = groupCount_;
  if (sizedGroupCount_ > 0 && registers) {
    const std::size_t group = sizedGroupCount_ - 1u;
    const std::uint32_t size = DecodeGroupSize(*registers, settings_.Family);
    groupParamCounts_[group] = size;
    paramCount_ += size;
    document_->GroupParamCounts[group] = size;
    document_->ParamCount = paramCount_;
    // Series R lists its single group over rows of 25 numbers. A series R drive
    // reporting several groups keeps one row per group, so that every group is
    // still sized and read.
    const bool split = series_ && series_->Letter == 'R' && groupCount == 1;
    const int row = AppendGroupNumbers(document_->GroupTable, sizedGroupCount_,
                                       paramCount_ - size + 1, paramCount_, split);
    sizedGroupCount_ = static_cast<std::uint8_t>(row);
  }
  if (sizedGroupCount_ < groupCount) {
    const std::uint32_t group = sizedGroupCount_;
    next_ = Request{
        {CompleteFrame(GroupSizeRequest(groupCount, group)).Bytes,
         ExpectedReply::ReadRegisters(kGroupSizeRegisters), "group size " + std::to_string(group)},
        "while reading the size of group " + std::to_string(group)};
    ++sizedGroupCount_;
    return;
  }
  const std::uint32_t count = paramCount_;
  document_->ParamClassSection.SetCell(KeywordColumn::Value, ParamClassRow::MaxInst,
                                       std::to_string(count));
  document_->ParamTable.SetRowCount(static_cast<int>(count) + 1);
  for (std::uint32_t row = 1; row <= count; ++row) {
    document_->ParamTable.SetCell(ParamColumn::Keyword, static_cast<int>(row), ParamKeyword(row));
  }
  view_.Progress(0, count);
  attributesFrom_ = now_;
  // As from state 1: the first attribute request follows without a wait of its own.
  acquisitionState_ = 3;
  StepAttributes(nullptr);
}

void ReadOutSequencer::StepAttributes(const std::vector<std::uint16_t>* registers) {
  const std::uint8_t groupCount = groupCount_;
  const auto& counts = groupParamCounts_;
  if (paramRow_ != 0 && registers) {
    const DecodedAttributes decoded = DecodeAttributes(*registers, settings_.Family, series_);
    const int row = static_cast<int>(paramRow_);
    ApplyAttributes(document_->ParamTable, row, decoded);
    lastDefault_ = decoded.Default;
    lastMax_ = decoded.Max;
    lastMin_ = decoded.Min;
    view_.ParameterCaption("Reading Pr  " + std::to_string(readGroupIndex_) + " - " +
                           std::to_string(readParamIndex_) + ":   " +
                           document_->ParamTable.Cell(ParamColumn::Name, row));
  }
  // Passes over every finished or empty group, not just one, so an empty group
  // anywhere cannot stall the walk.
  while (readGroupIndex_ < groupCount && counts[readGroupIndex_] == readParamIndex_) {
    ++readGroupIndex_;
    readParamIndex_ = 0;
  }
  if (readGroupIndex_ >= groupCount) {
    acquisitionState_ = 4;
    ++readParamIndex_;
    ++paramRow_;
    if (paramCount_ == 0 && !familyChecked_) {
      // Nothing read shows the family fits: the drive is asked first.
      CheckFamily();
      return;
    }
    FinishWalk();
    return;
  }
  const std::string label = std::to_string(readGroupIndex_) + "-" + std::to_string(readParamIndex_);
  next_ = Request{
      CompleteFrame(AttributeRequest(settings_.Family, readGroupIndex_, readParamIndex_)).Bytes,
      ExpectedReply::ReadRegisters(ProfileOf(settings_.Family).AttributeRegisters),
      "parameter " + label,
      "while reading parameter " + label + " (group " + std::to_string(readGroupIndex_) +
          ", index " + std::to_string(readParamIndex_) + ")"};
  ++progressPosition_;
  view_.Progress(progressPosition_, paramCount_);
  document_->ParamTable.SetCell(ParamColumn::Address, static_cast<int>(paramRow_) + 1,
                                ParamAddress(static_cast<std::uint16_t>(paramRow_ + 1)));
  ++readParamIndex_;
  ++paramRow_;
  ReportTimeLeft();
}

void ReadOutSequencer::FinishWalk() {
  phase_ = Phase::Finished;
  view_.TimeLeft(milliseconds(0));
  view_.WalkFinished();
}

void ReadOutSequencer::ReportTimeLeft() {
  // Said only once the parameter count is known, from the requests still to
  // send and the pace the engine measured on this line so far.
  if (acquisitionState_ != 3) return;
  const std::uint32_t attributes = paramCount_ - progressPosition_ + 1u;
  const std::size_t replyBytes = 5u + 2u * ProfileOf(settings_.Family).AttributeRegisters;
  microseconds each = engine_.ExchangeTime(8, replyBytes);
  // Replies that came late or needed a repeat cost far more than one exchange
  // on the wire: then the pace measured so far, repeats and waits included.
  if (repeatedReplies_ > 0 && attributeReplies_ > 0) {
    each = std::max(each, (now_ - attributesFrom_) / attributeReplies_);
  }
  const microseconds left = attributes * each;
  view_.TimeLeft(std::chrono::ceil<milliseconds>(left));
}

}  // namespace corvane
