// Writes seed inputs for the fuzz targets from the in-process virtual drive:
// the real replies of every built-in profile (identification, group sizes,
// attribute blocks) and the request frames that asked for them, so fuzzing
// starts from what the read-out really sees. Usage: corvane-fuzz-seeds DIR;
// files go to DIR/TARGET/.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "acquire/drive_profiles.h"
#include "link/frames.h"
#include "sim/builtin_profiles.h"
#include "sim/drive_model.h"

namespace {

using namespace corvane;
namespace fs = std::filesystem;

void Write(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// The attribute target reads a family byte and a series byte from the input's end.
std::vector<std::uint8_t> AttributeSeed(std::vector<std::uint8_t> reply, DriveFamily family,
                                        std::uint8_t seriesCode) {
  reply.push_back(seriesCode);
  reply.push_back(static_cast<std::uint8_t>(family));
  return reply;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: corvane-fuzz-seeds DIR\n";
    return 2;
  }
  const fs::path root = argv[1];
  for (const char* target : {"rtu_reply", "attribute_decoder", "command_frame"}) {
    fs::create_directories(root / target);
  }
  int written = 0;
  for (const std::string& name : sim::BuiltinProfileNames()) {
    const sim::DriveProfile profile = sim::LoadBuiltinProfile(name);
    sim::DriveModel drive(profile, sim::DriveSettings{0, {}, {}});
    const FamilyProfile& rules = ProfileOf(profile.Family);
    std::vector<std::string> requests{std::string(rules.IdentificationFrame)};
    const auto groups = static_cast<std::uint32_t>(profile.Groups.size());
    for (std::uint32_t g = 0; g < groups && g < 3; ++g) {
      requests.push_back(GroupSizeRequest(groups, g));
      if (rules.AttributeRegisters != 0) requests.push_back(AttributeRequest(profile.Family, g, 0));
    }
    int k = 0;
    for (const std::string& request : requests) {
      const CompletedFrame frame = CompleteFrame(request);
      const std::vector<std::uint8_t> reply = drive.Handle(frame.Bytes).Bytes;
      const std::string stem = name + "_" + std::to_string(k++);
      Write(root / "rtu_reply" / stem, reply);
      Write(root / "attribute_decoder" / stem,
            AttributeSeed(reply, profile.Family, profile.SeriesCode));
      Write(root / "command_frame" / stem, frame.Bytes);
      written += 3;
    }
  }
  std::cout << written << " seed files in " << root.string() << "\n";
  return 0;
}
