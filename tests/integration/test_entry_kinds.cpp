// What opening a list entry does by the entry's kind, and a download that
// never ends: the real psftp against the loopback server, whose --type makes
// a path list as a device or a pipe and read as endless zeros.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "DriverSessionTest.h"
#include "WaitFor.h"
#include "remote/listing/Dir.h"
#include "remote/listing/File.h"
#include "remote/local/TempFolder.h"
#include "remote/session/FileCommands.h"

namespace {

// The download work files psftp writes (".get-*", ".copy-*"), which must never outlive
// a download that did not end well.
QStringList WorkFiles() {
  return QDir(WorkFolder())
      .entryList({".get-*", ".copy-*"}, QDir::Files | QDir::Hidden | QDir::System);
}

// The lines that asked psftp to read Path.
bool GetSent(const QString& DebugText, const QString& Path) {
  return DebugText.contains("get \"" + Path + "\"") || DebugText.contains("get " + Path + " ");
}

class EntryKindsTest : public DriverSessionTest {
 protected:
  EntryKindsTest() {
    server.SetType("/www/zero", 'c');
    server.SetType("/www/fifo", 'p');
    QDir().mkpath(server.Served("/www"));
    QFile::link("notes.txt", server.Served("/www/link.txt"));
  }
  FakePage* Page() { return view.Page(0); }
};

// A file and a link to one open; a device or a pipe is refused before any
// "get" is written, and leaves nothing on the disk.
TEST_F(EntryKindsTest, OnlyFilesAndLinksAreOpened) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  const struct {
    const char* Name;
    const char* Refusal;  // nullptr: the file opens
  } cases[] = {
      {"notes.txt", nullptr},
      {"link.txt", nullptr},
      {"zero", "zero is a device, not a file; Quillery opens only regular files."},
      {"fifo", "fifo is a pipe, not a file; Quillery opens only regular files."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FakePage* page = view.AddPage();
    page->SetDir(Page()->Dir());
    const qsizetype errors = prompts.Errors.size();
    const qsizetype logged = view.DebugText.size();
    Open(page, c.Name);
    const QString log = view.DebugText.mid(logged);
    if (!c.Refusal) {
      EXPECT_EQ(page->Text, server.ReadFile("/www/notes.txt"));
      EXPECT_EQ(prompts.Errors.size(), errors) << prompts.Errors.join("; ").toStdString();
      continue;
    }
    ASSERT_EQ(prompts.Errors.size(), errors + 1);
    EXPECT_EQ(prompts.Errors.last(), c.Refusal);
    // "Download a Copy..." refuses it alike.
    QTemporaryDir local;
    const QString copy = local.filePath("copy");
    EXPECT_EQ(driver.Files().DownloadCopy(page, *page->Dir()->FindNamed(c.Name), copy), c.Refusal);
    WaitIdle();
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_FALSE(GetSent(log, QString("/www/") + c.Name)) << log.toStdString();
    EXPECT_TRUE(page->Text.isEmpty());
    EXPECT_FALSE(page->Receiving);
    EXPECT_TRUE(QDir(page->Document().Folder()).isEmpty());
  }
  EXPECT_TRUE(WorkFiles().isEmpty()) << WorkFiles().join(", ").toStdString();
  EXPECT_TRUE(driver.Connected());
}

// A file listed small that the server goes on sending: the download is
// stopped once it is past the listed size and its margin, psftp is ended
// to stop it, its work file goes, and the connection is made again.
TEST_F(EntryKindsTest, ADownloadThatOutgrowsItsListingIsStoppedAndTheConnectionComesBack) {
  server.WriteFile("/www/endless.log", QByteArray(1000, 'x'));
  server.SetType("/www/endless.log", 'f');
  ASSERT_NO_FATAL_FAILURE(Connect());
  const size_t passwords = view.PasswordRequests.size();
  MakeActive(Page());
  ASSERT_TRUE(Page()->Select("endless.log"));
  editing.OpenSelected(Page());
  const QString message = "endless.log grew while it was downloading; it was not opened.";
  ASSERT_TRUE(WaitFor([&] { return view.Errors.contains(message); }, 30000))
      << view.DebugText.toStdString();
  ASSERT_TRUE(
      WaitFor([&] { return !driver.Connected() || view.PasswordRequests.size() > passwords; }));
  // Nothing of the download is left, and what psftp wrote stayed near the
  // limit: a megabyte and a tenth of the listed size, plus what arrived
  // before the next look.
  EXPECT_TRUE(WaitFor([&] { return WorkFiles().isEmpty(); }))
      << WorkFiles().join(", ").toStdString();
  EXPECT_TRUE(QDir(Page()->Document().Folder()).isEmpty());
  EXPECT_TRUE(Page()->Text.isEmpty());
  EXPECT_FALSE(Page()->Receiving);
  EXPECT_EQ(Page()->Caption(), "Untitled");
  EXPECT_EQ(QFileInfo(server.Served("/www/endless.log")).size(), 1000);

  // Logged in again in the same folder: the password is asked again, as
  // none is kept.
  size_t keysAnswered = view.HostKeyRequests.size();
  ASSERT_TRUE(WaitFor(
      [&] {
        if (view.HostKeyRequests.size() > keysAnswered) {
          keysAnswered = view.HostKeyRequests.size();
          driver.AnswerHostKey(THostKeyAnswer::Trust);
        }
        return view.PasswordRequests.size() > passwords;
      },
      30000))
      << view.DebugText.toStdString();
  driver.AnswerPassword(server.Password().toUtf8());
  ASSERT_TRUE(WaitFor([&] { return driver.Connected() && !driver.Busy(); }, 30000))
      << view.DebugText.toStdString();
  EXPECT_EQ(driver.CurrentDir(), "/www");
  Open(Page(), "notes.txt");
  EXPECT_EQ(Page()->Text, server.ReadFile("/www/notes.txt"));
}

// A file past 256 MB is asked about first, No being the default; only Yes
// sends the "get".
TEST_F(EntryKindsTest, ALargeFileIsAskedAboutFirst) {
  server.SetListing("/www/big",
                    {"-rw-r--r--    1 tester   tester   4509715660 Dec 10 01:22 huge.log"});
  ASSERT_NO_FATAL_FAILURE(Connect());
  Open(Page(), "[big]");
  ASSERT_TRUE(Page()->Items.contains("huge.log")) << Page()->Items.join(", ").toStdString();
  const QString question =
      "huge.log is 4.2 GB. Opening it needs about 8.4 GB of memory. Open it anyway?";
  for (const char* answer : {"No", "Yes"}) {
    SCOPED_TRACE(answer);
    prompts.ChoiceAnswers = {answer};
    const qsizetype logged = view.DebugText.size();
    Open(Page(), "huge.log");
    ASSERT_EQ(prompts.Choices.last(), question);
    EXPECT_EQ(prompts.Offered.back(), (QStringList{"Yes", "No"}));
    EXPECT_EQ(GetSent(view.DebugText.mid(logged), "/www/big/huge.log"), QString(answer) == "Yes")
        << view.DebugText.mid(logged).toStdString();
  }
  EXPECT_TRUE(WorkFiles().isEmpty());
}

}  // namespace
