// Every built-in drive's EDS, as a read-out writes it, opens for editing and
// recomposes to the same bytes.

#include <gtest/gtest.h>

#include "eds/eds_completion.h"
#include "eds/eds_document.h"
#include "eds/eds_file_bytes.h"
#include "eds/files/eds_open.h"
#include "sim/builtin_profiles.h"
#include "virtual_read_out.h"

namespace corvane {
namespace {

using acquiretest::VirtualReadOut;

TEST(EdsRoundTripTest, EveryBuiltInDrivesEdsOpensAndRecomposesToTheSameBytes) {
  for (const std::string& name : sim::BuiltinProfileNames()) {
    SCOPED_TRACE(name);
    VirtualReadOut r(name, 19200);
    r.Run(19200);
    ASSERT_TRUE(r.sequencer.Finished());
    const EdsCompletion completion = CompleteEds(r.document, r.profile.Family);
    ASSERT_TRUE(completion.Composed()) << completion.Failure;
    const std::string bytes = EdsFileBytes(r.document.EdsText.Text());

    EdsDocument opened;
    const OpenedEds result = OpenEds(opened, bytes);
    ASSERT_TRUE(result.Editable()) << result.ViewOnlyReason;
    EXPECT_EQ(opened.ParamCount, r.document.ParamCount);
    // Recomposed for whatever family the window has chosen.
    for (DriveFamily chosen : {DriveFamily::VelkoQdr, DriveFamily::OrsolanQrt410}) {
      EXPECT_EQ(EdsFileBytes(CreateEDS(opened, opened.LayoutFamily().value_or(chosen)).Text),
                bytes);
    }
  }
}

}  // namespace
}  // namespace corvane
