// The port listing from records a test makes up, the by-id names from links
// in a folder of the test's own, and the permission and busy explanations on
// a pseudo-terminal of the test's own.

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/ports_command.h"
#include "cli_process.h"
#include "cli_run.h"
#include "link/qt/port_access.h"
#include "ports/port_listing.h"

namespace corvane {
namespace {

PortRecord Ftdi() {
  PortRecord port;
  port.Name = "ttyUSB0";
  port.Location = "/dev/ttyUSB0";
  port.Description = "FT232R USB UART";
  port.Manufacturer = "FTDI";
  port.VendorId = 0x0403;
  port.ProductId = 0x6001;
  port.SerialNumber = "A50285BI";
  port.ById = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
  return port;
}

TEST(PortListing, EachPortIsDescribedWithWhatStandsInTheWay) {
  PortRecord busy = Ftdi();
  busy.Access = {PortAccessState::Busy, "It is in use by process 42 (minicom)."};
  PortRecord plain;
  plain.Name = "ttyS0";
  plain.Location = "/dev/ttyS0";
  const struct {
    PortRecord port;
    const char* summary;
  } cases[] = {
      {Ftdi(), "FT232R USB UART (FTDI, 0403:6001)"},
      {busy, "FT232R USB UART (FTDI, 0403:6001, busy)"},
      {plain, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.summary);
    EXPECT_EQ(PortSummary(c.port), c.summary);
  }
  EXPECT_EQ(FormatPortTable({plain, busy}),
            "/dev/ttyS0\n"
            "/dev/ttyUSB0  FT232R USB UART (FTDI, 0403:6001, busy)  serial A50285BI\n"
            "              /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\n"
            "              It is in use by process 42 (minicom).\n");
  EXPECT_EQ(FormatPortTable({}), "No serial ports found.\n");

  // A USB adapter's latency timer above 1 ms slows every reply: said, with the fix.
  PortRecord slow = Ftdi();
  slow.Latency = {16, "/sys/bus/usb-serial/devices/ttyUSB0/latency_timer"};
  const std::string slowTable = FormatPortTable({slow});
  EXPECT_NE(slowTable.find("echo 1 | sudo tee /sys/bus/usb-serial/devices/ttyUSB0/latency_timer"),
            std::string::npos)
      << slowTable;
  PortRecord quick = Ftdi();
  quick.Latency = {1, "/sys/bus/usb-serial/devices/ttyUSB0/latency_timer"};
  EXPECT_EQ(FormatPortTable({quick}).find("latency"), std::string::npos);

  std::ostringstream out;
  PrintPorts({Ftdi(), plain}, true, out);
  QJsonParseError error{};
  const QJsonArray ports =
      QJsonDocument::fromJson(QByteArray::fromStdString(out.str()), &error).array();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << out.str();
  ASSERT_EQ(ports.size(), 2);
  EXPECT_EQ(ports[0].toObject()["usb_id"].toString(), "0403:6001");
  EXPECT_EQ(ports[0].toObject()["access"].toString(), "usable");
  EXPECT_TRUE(ports[1].toObject()["by_id"].isNull());
  EXPECT_TRUE(ports[1].toObject()["latency_timer_ms"].isNull());
  std::ostringstream slowJson;
  PrintPorts({slow}, true, slowJson);
  EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(slowJson.str()))
                .array()[0]
                .toObject()["latency_timer_ms"]
                .toInt(),
            16)
      << slowJson.str();
}

TEST(PortListing, TheByIdNameIsTheLinkThatLeadsToTheDevice) {
  QTemporaryDir dir;
  namespace fs = std::filesystem;
  const fs::path root = dir.path().toStdString();
  std::ofstream(root / "ttyUSB0");
  std::ofstream(root / "ttyUSB1");
  fs::create_directory(root / "by-id");
  fs::create_symlink("../ttyUSB1", root / "by-id" / "usb-Maker_Two-if00");
  fs::create_symlink("../ttyUSB0", root / "by-id" / "usb-Maker_One-if00");
  fs::create_symlink("../gone", root / "by-id" / "usb-Dangling");
  EXPECT_EQ(ByIdName((root / "ttyUSB0").string(), (root / "by-id").string()),
            (root / "by-id" / "usb-Maker_One-if00").string());
  EXPECT_EQ(ByIdName((root / "ttyUSB1").string(), (root / "by-id").string()),
            (root / "by-id" / "usb-Maker_Two-if00").string());
  std::ofstream(root / "ttyS0");
  EXPECT_EQ(ByIdName((root / "ttyS0").string(), (root / "by-id").string()), "");
  EXPECT_EQ(ByIdName((root / "ttyS0").string(), (root / "no-such").string()), "");
}

// A pseudo-terminal of the test's own stands for a serial device.
class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) {
      path_ = ptsname(master_);
    }
  }
  ~Pty() {
    if (master_ >= 0) close(master_);
  }
  const std::string& Path() const { return path_; }

 private:
  int master_ = -1;
  std::string path_;
};

// The pty belongs to this test's user; the question is asked for another one
// (uid 4242, in no group), so the test means the same run as any user.
TEST(PortAccess, ADeviceWithoutPermissionNamesItsGroupAndTheCommand) {
  Pty pty;
  ASSERT_FALSE(pty.Path().empty());
  const std::vector<std::string> noLocks;
  EXPECT_EQ(ProbePortAccess(pty.Path(), noLocks).State, PortAccessState::Usable);
  const PortUser stranger{4242, {4242}};

  struct stat info {};
  ASSERT_EQ(stat(pty.Path().c_str(), &info), 0);
  // Group read and write but nothing for others: what a serial device
  // usually looks like to someone outside its group.
  ASSERT_EQ(chmod(pty.Path().c_str(), 0660), 0);
  const PortAccess access = ProbePortAccess(pty.Path(), noLocks, stranger);
  PortUser member = stranger;
  member.Groups.push_back(info.st_gid);
  EXPECT_EQ(ProbePortAccess(pty.Path(), noLocks, member).State, PortAccessState::Usable);
  EXPECT_EQ(access.State, PortAccessState::NoPermission);
  const group* owner = getgrgid(info.st_gid);
  ASSERT_NE(owner, nullptr);
  const std::string name = owner->gr_name;
  EXPECT_NE(access.Advice.find("belongs to group " + name), std::string::npos) << access.Advice;
  if (name != "root") {
    EXPECT_NE(access.Advice.find("sudo usermod -aG " + name + " $USER"), std::string::npos)
        << access.Advice;
    EXPECT_NE(access.Advice.find("log out and in again"), std::string::npos) << access.Advice;
  }

  // No one may use it at all: only the administrator can help.
  ASSERT_EQ(chmod(pty.Path().c_str(), 0000), 0);
  const PortAccess closed = ProbePortAccess(pty.Path(), noLocks, member);
  chmod(pty.Path().c_str(), 0620);
  EXPECT_EQ(closed.State, PortAccessState::NoPermission);
  EXPECT_NE(closed.Advice.find("Ask the administrator"), std::string::npos) << closed.Advice;
}

TEST(PortAccess, ABusyPortNamesTheProcessThatHoldsItsLock) {
  Pty pty;
  ASSERT_FALSE(pty.Path().empty());
  QTemporaryDir locks;
  const std::vector<std::string> folders = {"/nonexistent-lock-folder", locks.path().toStdString()};
  // /dev/pts/N locks as LCK..N or LCK..pts_N: the second form here.
  std::string underDev = pty.Path().substr(5);
  std::replace(underDev.begin(), underDev.end(), '/', '_');
  const std::string lock = locks.path().toStdString() + "/LCK.." + underDev;

  // The parent of this test lives as long as it does: a live holder.
  const pid_t holder = getppid();
  std::ofstream(lock) << "      " << holder << "\n";
  const PortAccess busy = ProbePortAccess(pty.Path(), folders);
  EXPECT_EQ(busy.State, PortAccessState::Busy);
  EXPECT_NE(busy.Advice.find("process " + std::to_string(holder)), std::string::npos)
      << busy.Advice;

  // A lock left behind by a process that has ended holds nothing.
  std::ofstream(lock, std::ios::trunc) << "999999999\n";
  EXPECT_EQ(ProbePortAccess(pty.Path(), folders).State, PortAccessState::Usable);
  EXPECT_EQ(LockHolder(pty.Path(), folders), std::nullopt);
}

// A link to the device (as under /dev/serial/by-id) finds the lock its holder
// took by the device's own name, and the lock taken by the link's name.
TEST(PortAccess, ALinkToABusyDeviceNamesTheProcessThatHoldsItsLock) {
  Pty pty;
  ASSERT_FALSE(pty.Path().empty());
  QTemporaryDir byId;
  QTemporaryDir locks;
  const std::string link = byId.filePath("usb-Maker_Adapter_A1-if00-port0").toStdString();
  ASSERT_EQ(symlink(pty.Path().c_str(), link.c_str()), 0);
  const std::vector<std::string> folders = {locks.path().toStdString()};
  const pid_t holder = getppid();
  std::string flatLink = link;
  std::replace(flatLink.begin(), flatLink.end(), '/', '_');
  for (const std::string& lockName :
       {"LCK.." + pty.Path().substr(pty.Path().find_last_of('/') + 1),
        "LCK..pts_" + pty.Path().substr(pty.Path().find_last_of('/') + 1), "LCK.." + flatLink}) {
    SCOPED_TRACE(lockName);
    const std::string lock = locks.path().toStdString() + "/" + lockName;
    std::ofstream(lock) << holder << "\n";
    const PortAccess busy = ProbePortAccess(link, folders);
    EXPECT_EQ(busy.State, PortAccessState::Busy);
    EXPECT_NE(busy.Advice.find("process " + std::to_string(holder)), std::string::npos)
        << busy.Advice;
    std::filesystem::remove(lock);
  }
}

// A port that another program holds the lock of is reported with the same
// advice, naming that program, whatever path names it: a pseudo-terminal and
// a link to one alike (the system's port list knows neither). The lock is this
// test's own, taken as Qt takes it; the command runs as a program of its own.
TEST(PortAccess, ALockedPortNamesItsHolderForEveryPath) {
  const char* lockFolder = "/var/lock";
  if (access(lockFolder, W_OK) != 0) GTEST_SKIP() << "no lock folder to write to";
  Pty pty;
  ASSERT_FALSE(pty.Path().empty());
  QTemporaryDir byId;
  const std::string link = byId.filePath("usb-Maker_Adapter_A1-if00-port0").toStdString();
  ASSERT_EQ(symlink(pty.Path().c_str(), link.c_str()), 0);
  for (const std::string& path : {pty.Path(), link}) {
    SCOPED_TRACE(path);
    std::string flat = path.starts_with("/dev/") ? path.substr(5) : path;
    std::replace(flat.begin(), flat.end(), '/', '_');
    QLockFile lock(QString::fromStdString(std::string(lockFolder) + "/LCK.." + flat));
    ASSERT_TRUE(lock.tryLock(0));
    const fakes::CliFinished run = fakes::RunCorvaneCli(
        {"link-test", "--port", QString::fromStdString(path), "--timeout", "50", "--retries", "0"});
    lock.unlock();
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("Cannot open port " + path), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("It is in use by process " + std::to_string(getpid())),
              std::string::npos)
        << run.Err;
  }
}

// Opening a real port that cannot be used says why in the words above, for
// the window and the command line alike.
TEST(PortAccess, TheLinkTestSaysWhatToDoAboutAPortWithoutPermission) {
  if (geteuid() == 0) GTEST_SKIP() << "root opens any device: nothing to explain";
  Pty pty;
  ASSERT_FALSE(pty.Path().empty());
  ASSERT_EQ(chmod(pty.Path().c_str(), 0060), 0);
  const fakes::CliRun run = fakes::RunCli({"link-test", "--port", pty.Path()});
  chmod(pty.Path().c_str(), 0620);
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("Cannot open port " + pty.Path()), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("which belongs to group"), std::string::npos) << run.Err;
}

}  // namespace
}  // namespace corvane
