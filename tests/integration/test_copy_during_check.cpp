// The local copy a save sends is written while the check before the save
// runs: the real psftp against the loopback server, through the driver and
// the editing controller, with a page whose writes are held until the test
// lets them end. A copy of the text the save sends is written once and sent;
// a copy of an older text ends before the newer one is written, so the two
// never cross, and only the newer one goes out.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "DriverSessionTest.h"
#include "HeldHashes.h"
#include "WaitFor.h"

namespace {

class CopyDuringCheckTest : public DriverSessionTest {
 protected:
  FakePage* Page() { return view.Page(0); }
  void OpenNotes(bool DigestKnown = true) {
    Connect();
    Open(Page(), "notes.txt");
    ASSERT_EQ(Page()->Caption(), "notes.txt");
    if (DigestKnown) {
      ASSERT_TRUE(WaitFor([&] { return Page()->RemoteFingerprint().Sha256.Ready(); }));
    }
    Page()->HoldWrites = true;
  }
  // The check has ended, and with it the wait for the digests.
  bool Checked() { return !driver.Checking(Page()); }
  bool Put() const { return view.DebugText.contains("put "); }
  bool Done() { return !driver.Busy() && !driver.Saving(Page()) && !editing.Asking(); }
};

TEST_F(CopyDuringCheckTest, TheCopyOfTheSameTextIsWrittenOnceAndSent) {
  ASSERT_NO_FATAL_FAILURE(OpenNotes());
  Page()->Type("first ");
  Page()->SetSaved(false);
  ASSERT_TRUE(editing.Save(Page()));
  EXPECT_EQ(Page()->WritesAsked, 1) << "the copy is written as the check begins";
  ASSERT_TRUE(WaitFor([&] { return Checked(); }, 30000)) << view.DebugText.toStdString();
  EXPECT_FALSE(Put()) << "nothing is sent before its copy is whole";

  ASSERT_TRUE(Page()->ReleaseWrite());
  ASSERT_TRUE(WaitFor([&] { return Done() && Page()->Saved(); }, 30000))
      << view.DebugText.toStdString();
  EXPECT_EQ(Page()->WritesAsked, 1);
  EXPECT_EQ(server.ReadFile("/www/notes.txt"), Page()->Text);
  EXPECT_TRUE(reported.isEmpty()) << reported.join("\n").toStdString();
}

TEST_F(CopyDuringCheckTest, TextTypedDuringTheCheckIsWrittenOnceTheOlderCopyHasEnded) {
  ASSERT_NO_FATAL_FAILURE(OpenNotes());
  Page()->Type("first ");
  Page()->SetSaved(false);
  ASSERT_TRUE(editing.Save(Page()));
  Page()->Type("second ");
  ASSERT_TRUE(WaitFor([&] { return Checked(); }, 30000)) << view.DebugText.toStdString();
  EXPECT_EQ(Page()->WritesAsked, 1) << "a second write while the first runs";

  ASSERT_TRUE(Page()->ReleaseWrite());
  EXPECT_EQ(Page()->WritesAsked, 2) << "the newer text is written once the older is";
  EXPECT_FALSE(Put());
  ASSERT_TRUE(Page()->ReleaseWrite());
  ASSERT_TRUE(WaitFor([&] { return Done() && Page()->Saved(); }, 30000))
      << view.DebugText.toStdString();
  EXPECT_EQ(server.ReadFile("/www/notes.txt"), Page()->Text);
  EXPECT_TRUE(Page()->Text.endsWith("first second "));
  EXPECT_TRUE(reported.isEmpty()) << reported.join("\n").toStdString();
}

// A copy that could not be written is written again by the save, which
// reports its own failure only.
TEST_F(CopyDuringCheckTest, ACopyThatFailedIsWrittenAgainBySave) {
  ASSERT_NO_FATAL_FAILURE(OpenNotes());
  Page()->Type("first ");
  Page()->SetSaved(false);
  const QString local = Page()->Document().LocalPath;
  ASSERT_TRUE(editing.Save(Page()));
  ASSERT_TRUE(WaitFor([&] { return Checked(); }, 30000)) << view.DebugText.toStdString();
  // The copy's place is taken by a folder: the held write fails.
  ASSERT_TRUE(QFile::remove(local));
  ASSERT_TRUE(QDir().mkdir(local));
  ASSERT_TRUE(Page()->ReleaseWrite());
  EXPECT_EQ(Page()->WritesAsked, 2);
  ASSERT_TRUE(QDir().rmdir(local));
  ASSERT_TRUE(Page()->ReleaseWrite());
  ASSERT_TRUE(WaitFor([&] { return Done() && Page()->Saved(); }, 30000))
      << view.DebugText.toStdString();
  EXPECT_EQ(server.ReadFile("/www/notes.txt"), Page()->Text);
  EXPECT_TRUE(reported.isEmpty()) << reported.join("\n").toStdString();
}

// The digest of what the page downloaded is read from its local copy on a
// worker; until it is known the copy is left alone, and the save writes it
// once the check is over.
TEST_F(CopyDuringCheckTest, NoCopyIsWrittenWhileTheDownloadsDigestIsBeingTaken) {
  THeldHashes held;
  ASSERT_NO_FATAL_FAILURE(OpenNotes(false));
  ASSERT_FALSE(Page()->RemoteFingerprint().Sha256.Ready());
  Page()->Type("first ");
  Page()->SetSaved(false);
  ASSERT_TRUE(editing.Save(Page()));
  EXPECT_EQ(Page()->WritesAsked, 0);
  held.Release();
  ASSERT_TRUE(WaitFor([&] { return Checked(); }, 30000)) << view.DebugText.toStdString();
  EXPECT_EQ(Page()->WritesAsked, 1);
  ASSERT_TRUE(Page()->ReleaseWrite());
  ASSERT_TRUE(WaitFor([&] { return Done() && Page()->Saved(); }, 30000))
      << view.DebugText.toStdString();
  EXPECT_EQ(server.ReadFile("/www/notes.txt"), Page()->Text);
  EXPECT_TRUE(reported.isEmpty()) << reported.join("\n").toStdString();
}

}  // namespace
