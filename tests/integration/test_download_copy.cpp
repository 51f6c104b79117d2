// "Download a Copy..." to a folder on another file system than the work
// folder: a tmpfs mounted for the test, and /dev/shm. The real psftp against
// the loopback server writes the work file; the copy must reach the target
// whole or not at all.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "DriverSessionTest.h"
#include "WaitFor.h"
#include "core/Exception.h"
#include "remote/listing/Dir.h"
#include "remote/listing/File.h"
#include "remote/local/CopyPlace.h"
#include "remote/local/TempFolder.h"

namespace {

QByteArray Read(const QString& Path) {
  QFile file(Path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void Write(const QString& Path, const QByteArray& Bytes) {
  QFile file(Path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << Path.toStdString();
  file.write(Bytes);
}

dev_t DeviceOf(const QString& Path) {
  struct stat st;
  return ::stat(QFile::encodeName(Path).constData(), &st) == 0 ? st.st_dev : dev_t(-1);
}

// A small tmpfs on a folder of its own, unmounted at the end; empty Path()
// when this process may not mount.
class TTmpfs {
 public:
  TTmpfs() {
    if (::mount("tmpfs", QFile::encodeName(FDir.path()).constData(), "tmpfs", 0,
                "size=8m,mode=0700") == 0)
      FMounted = true;
    else
      FWhy = QString::fromLocal8Bit(strerror(errno));
  }
  ~TTmpfs() {
    if (FMounted) ::umount2(QFile::encodeName(FDir.path()).constData(), MNT_DETACH);
  }
  QString Path() const { return FMounted ? FDir.path() : QString(); }
  QString Why() const { return FWhy; }

 private:
  QTemporaryDir FDir;
  bool FMounted = false;
  QString FWhy;
};

class DownloadCopyTest : public DriverSessionTest {
 protected:
  FakePage* List() { return view.Page(0); }
  const TFile& Entry(const QString& Name) {
    const TFile* file = List()->Dir()->FindNamed(Name);
    EXPECT_TRUE(file) << Name.toStdString();
    return *file;
  }
  // Downloads Name to Target and waits until the copy is in place or refused.
  void Copy(const QString& Name, const QString& Target) {
    const QString refusal = driver.Files().DownloadCopy(List(), Entry(Name), Target);
    ASSERT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    WaitIdle();
    ASSERT_TRUE(WaitFor([&] { return !view.Status[0].startsWith("Copying"); }))
        << view.Status[0].toStdString();
  }
};

// Each folder is on another file system than the work folder, so no rename
// can reach it. A whole download replaces the old file; a broken one leaves
// it as it was; either way the folder holds nothing else afterwards.
TEST_F(DownloadCopyTest, ACopyOnAnotherFileSystemReplacesTheFileOnlyWhenWhole) {
  QByteArray big(300000, 'b');
  server.WriteFile("/www/big.txt", big);
  server.FailReadAfter("/www/broken.txt", 100000);
  server.WriteFile("/www/broken.txt", big);
  ASSERT_NO_FATAL_FAILURE(Connect());
  TTmpfs tmpfs;
  QTemporaryDir shm("/dev/shm/quillery-test-XXXXXX");
  const struct {
    const char* Kind;
    QString Folder;
    QString Missing;
  } places[] = {
      {"a tmpfs mounted for the test", tmpfs.Path(), "mount: " + tmpfs.Why()},
      {"/dev/shm", shm.isValid() ? shm.path() : QString(), "no /dev/shm"},
  };
  int tried = 0;
  QStringList skipped;
  for (const auto& place : places) {
    SCOPED_TRACE(place.Kind);
    if (place.Folder.isEmpty() || DeviceOf(place.Folder) == DeviceOf(WorkFolder())) {
      skipped << QString("%1 (%2)").arg(place.Kind, place.Missing);
      continue;
    }
    ++tried;
    const QString target = place.Folder + "/copy of big.txt";
    Write(target, "the old copy");
    Copy("big.txt", target);
    EXPECT_EQ(Read(target), big);
    EXPECT_EQ(view.Status[0], "Downloaded big.txt");

    const QString kept = place.Folder + "/kept.txt";
    Write(kept, "the old copy");
    Copy("broken.txt", kept);
    EXPECT_EQ(Read(kept), "the old copy");
    EXPECT_TRUE(view.Status[0].startsWith("broken.txt was not downloaded"))
        << view.Status[0].toStdString();

    EXPECT_EQ(QDir(place.Folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"copy of big.txt", "kept.txt"}));
  }
  EXPECT_TRUE(QDir(WorkFolder()).entryList({".copy-*"}, QDir::Files | QDir::Hidden).isEmpty());
  if (tried == 0) GTEST_SKIP() << "no other file system: " << skipped.join("; ").toStdString();
}

// Root writes into any folder, whatever its mode; its override is dropped
// from this thread while a folder is to refuse it. Returns false when it
// cannot be.
class TNoOverride {
 public:
  TNoOverride() {
    if (geteuid() != 0) return;
    FHeader.version = _LINUX_CAPABILITY_VERSION_3;
    if (syscall(SYS_capget, &FHeader, FSaved) != 0) return;
    __user_cap_data_struct dropped[2] = {FSaved[0], FSaved[1]};
    dropped[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
    FDropped = syscall(SYS_capset, &FHeader, dropped) == 0;
  }
  ~TNoOverride() {
    if (FDropped) syscall(SYS_capset, &FHeader, FSaved);
  }
  bool Holds() const { return geteuid() != 0 || FDropped; }

 private:
  __user_cap_header_struct FHeader{};
  __user_cap_data_struct FSaved[2]{};
  bool FDropped = false;
};

// A folder that takes no new file: the target itself is written, and the
// caller is told so; a folder that takes neither refuses, and the download
// is gone either way. Both run on another file system than the work folder.
TEST(CopyDownload, AFolderThatTakesNoNewFileHasItsFileWrittenInPlace) {
  TTmpfs tmpfs;
  if (tmpfs.Path().isEmpty()) GTEST_SKIP() << "cannot mount a tmpfs: " << tmpfs.Why().toStdString();
  const QString folder = tmpfs.Path() + "/locked";
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString target = folder + "/copy.txt";
  Write(target, "the old copy, longer than the new one");
  QTemporaryDir work;
  const QString download = work.filePath("download");
  Write(download, "the new copy");
  ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
  TNoOverride noOverride;
  if (!noOverride.Holds()) GTEST_SKIP() << "cannot drop root's permission override";

  EXPECT_FALSE(RenameDownload(download, target));
  EXPECT_EQ(CopyDownload(download, target), TPlaced::InPlace);
  EXPECT_EQ(Read(target), "the new copy");
  EXPECT_FALSE(QFileInfo::exists(download));
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"copy.txt"});

  Write(download, "the new copy");
  EXPECT_THROW(CopyDownload(download, folder + "/new.txt"), Exception);
  EXPECT_FALSE(QFileInfo::exists(download));
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"copy.txt"});
}

}  // namespace
