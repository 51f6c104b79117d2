// A save writes the file in place after a backup beside it, which keeps
// everything the file is: its owner, group, mode, access lists, extended
// attributes and links. The real psftp against the loopback server; the
// served file is looked at directly afterwards, never through a listing.
#include <QProcess>
#include <cerrno>
#include <functional>
#include <sys/xattr.h>
#include <unistd.h>

#include "SavingTest.h"

namespace {

const gid_t kNoGroup = 65534;

QByteArray Local(const TestServer& Server, const QString& RemotePath) {
  return QFile::encodeName(Server.Served(RemotePath));
}

// What the access list of a served file says, as getfacl prints it; empty
// when the file system has none.
QString Acl(const TestServer& Server, const QString& RemotePath) {
  QProcess getfacl;
  getfacl.start("getfacl", {"--omit-header", "--absolute-names", Server.Served(RemotePath)});
  if (!getfacl.waitForFinished(10000) || getfacl.exitCode() != 0) return QString();
  return QString::fromLocal8Bit(getfacl.readAllStandardOutput());
}

QByteArray Note(const TestServer& Server, const QString& RemotePath) {
  char value[256];
  const ssize_t size =
      getxattr(Local(Server, RemotePath).constData(), "user.note", value, sizeof value);
  return size < 0 ? QByteArray() : QByteArray(value, int(size));
}

}  // namespace

struct TKindCase {
  const char* Name;
  const char* File;  // in /www
  // Makes the file what it is; returns a reason to skip, or nothing.
  std::function<std::string(TestServer&)> Make;
  // The text is also seen through this other name (empty for none).
  const char* AlsoAt;
  // What the file is beyond its stat, read before and after the save.
  std::function<QString(const TestServer&)> Extra;
};

void PrintTo(const TKindCase& Case, std::ostream* Out) { *Out << Case.Name; }

namespace {

std::string NeedsRoot() { return geteuid() == 0 ? "" : "changing a group needs root"; }

const TKindCase kKinds[] = {
    {"GroupOfAnother", "grp.txt",
     [](TestServer& Server) {
       if (!NeedsRoot().empty()) return NeedsRoot();
       Server.WriteFile("/www/grp.txt", "old\n");
       EXPECT_EQ(chown(Local(Server, "/www/grp.txt"), uid_t(-1), kNoGroup), 0);
       EXPECT_EQ(chmod(Local(Server, "/www/grp.txt"), 02775), 0);
       return std::string();
     },
     "", nullptr},
    // A swapped-in copy would take the folder's group, and with it the
    // group's right to read the secret.
    {"SetgidFolder", "db.conf",
     [](TestServer& Server) {
       if (!NeedsRoot().empty()) return NeedsRoot();
       Server.WriteFile("/www/db.conf", "db_password=old\n");
       EXPECT_EQ(chmod(Local(Server, "/www/db.conf"), 0640), 0);
       EXPECT_EQ(chown(Local(Server, "/www"), uid_t(-1), kNoGroup), 0);
       EXPECT_EQ(chmod(Local(Server, "/www"), 02775), 0);
       return std::string();
     },
     "", nullptr},
    {"AccessList", "acl.txt",
     [](TestServer& Server) {
       Server.WriteFile("/www/acl.txt", "old\n");
       if (QProcess::execute("setfacl", {"-m", "u:nobody:rw-", Server.Served("/www/acl.txt")}) != 0)
         return std::string("no access lists here (setfacl failed)");
       return std::string();
     },
     "", [](const TestServer& Server) { return Acl(Server, "/www/acl.txt"); }},
    {"ExtendedAttribute", "note.txt",
     [](TestServer& Server) {
       Server.WriteFile("/www/note.txt", "old\n");
       if (setxattr(Local(Server, "/www/note.txt").constData(), "user.note", "kept", 4, 0) != 0)
         return std::string("no user attributes here: ") + strerror(errno);
       return std::string();
     },
     "", [](const TestServer& Server) { return QString(Note(Server, "/www/note.txt")); }},
    {"SymbolicLink", "link.txt",
     [](TestServer& Server) {
       Server.WriteFile("/www/real.txt", "old\n");
       EXPECT_EQ(symlink("real.txt", Local(Server, "/www/link.txt").constData()), 0);
       return std::string();
     },
     "/www/real.txt", nullptr},
    {"HardLink", "hard.txt",
     [](TestServer& Server) {
       Server.WriteFile("/www/hard.txt", "old\n");
       EXPECT_EQ(link(Local(Server, "/www/hard.txt"), Local(Server, "/www/same.txt")), 0);
       return std::string();
     },
     "/www/same.txt", nullptr},
    // Like a file bind-mounted into place: it can be written, never renamed.
    {"RenameRefused", "mounted.txt",
     [](TestServer& Server) {
       Server.WriteFile("/www/mounted.txt", "old\n");
       Server.FailRename("/www/*");
       return std::string();
     },
     "", nullptr},
};

class KindTest : public SavingTest, public ::testing::WithParamInterface<TKindCase> {};

TEST_P(KindTest, ASaveKeepsEverythingTheFileIs) {
  const TKindCase& c = GetParam();
  const std::string skip = c.Make(server);
  if (!skip.empty()) GTEST_SKIP() << skip;
  const QString path = QString("/www/") + c.File;
  const QString before = c.Extra ? c.Extra(server) : QString();
  const struct stat was = Lstat(path);
  ASSERT_NO_FATAL_FAILURE(Connect());
  ASSERT_NO_FATAL_FAILURE(Open(Page(), c.File));
  view.DebugText.clear();
  Save();

  EXPECT_TRUE(Page()->Saved()) << view.Status[0].toStdString();
  EXPECT_EQ(view.Status[0], "Saved");
  EXPECT_EQ(Writes(), InPlaceWrites(path));
  EXPECT_EQ(server.ReadFile(path), kTyped);
  if (*c.AlsoAt) {
    EXPECT_EQ(server.ReadFile(c.AlsoAt), kTyped);
  }
  const struct stat is = Lstat(path);
  EXPECT_EQ(is.st_ino, was.st_ino);
  EXPECT_EQ(is.st_mode, was.st_mode);
  EXPECT_EQ(is.st_uid, was.st_uid);
  EXPECT_EQ(is.st_gid, was.st_gid);
  EXPECT_EQ(is.st_nlink, was.st_nlink);
  if (c.Extra) {
    EXPECT_FALSE(before.isEmpty());
    EXPECT_EQ(c.Extra(server), before);
  }
  EXPECT_EQ(Leftovers(), QStringList());
  EXPECT_TRUE(reported.isEmpty()) << reported.join("; ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<TKindCase>& Info) {
                           return std::string(Info.param.Name);
                         });

class InPlaceTest : public SavingTest {
 protected:
  // The server makes its own notes.txt when it starts.
  void OpenNotes(const QByteArray& Old) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    server.WriteFile("/www/notes.txt", Old);
    ASSERT_NO_FATAL_FAILURE(Open(Page(), "notes.txt"));
    view.DebugText.clear();
  }
};

// psftp gives a file it makes the mode of the local file it sends: the
// backup is the user's alone while it lies on the server, whatever the
// file's own mode, and holds the bytes the server had.
TEST_F(InPlaceTest, TheBackupDisclosesNothingAndHoldsTheOldBytes) {
  server.HoldWriteAfter("/www/notes.txt", 0);
  ASSERT_NO_FATAL_FAILURE(OpenNotes("db_password=old\n"));
  Chmod("/www/notes.txt", 0644);
  Page()->Text = kTyped;
  Page()->SetSaved(false);
  editing.Save(view.ActivePage());
  ASSERT_TRUE(server.WaitUntilHeld());
  const QStringList backups = Leftovers();
  ASSERT_EQ(backups.size(), 1);
  EXPECT_TRUE(backups[0].endsWith(".bak"));
  const QString bak = "/www/" + backups[0];
  EXPECT_EQ(Lstat(bak).st_mode & 07777, 0600u);
  EXPECT_EQ(server.ReadFile(bak), "db_password=old\n");
  server.ReleaseHeld();
  ASSERT_TRUE(WaitFor([&] { return !driver.Busy(); }, 30000));
  EXPECT_TRUE(Page()->Saved());
  EXPECT_EQ(server.ReadFile("/www/notes.txt"), kTyped);
  EXPECT_EQ(Leftovers(), QStringList());
}

// What a save wrote is the next save's backup: the server's bytes as they
// are, never the text as it was opened.
TEST_F(InPlaceTest, TheNextSaveBacksUpWhatTheLastOneWrote) {
  server.HoldWriteAfter("/www/notes.txt", 0);
  ASSERT_NO_FATAL_FAILURE(OpenNotes("old\n"));
  server.ReleaseHeld();
  Save();
  ASSERT_TRUE(Page()->Saved()) << view.Status[0].toStdString();
  server.HoldAgain();
  Page()->Text = "the second text\n";
  Page()->SetSaved(false);
  editing.Save(view.ActivePage());
  ASSERT_TRUE(server.WaitUntilHeld());
  const QStringList backups = Leftovers();
  ASSERT_EQ(backups.size(), 1);
  EXPECT_EQ(server.ReadFile("/www/" + backups[0]), kTyped);
  server.ReleaseHeld();
  ASSERT_TRUE(WaitFor([&] { return !driver.Busy(); }, 30000));
  EXPECT_TRUE(Page()->Saved());
  EXPECT_EQ(server.ReadFile("/www/notes.txt"), "the second text\n");
  EXPECT_EQ(Leftovers(), QStringList());
}

// A file its owner may not write is refused before anything is sent, on
// what a listing made for this save shows: one listed read-only before may
// have been made writable since, and is then saved.
TEST_F(InPlaceTest, AReadOnlyFileIsRefusedOnFreshFacts) {
  const struct {
    mode_t Listed;  // when the folder was listed
    mode_t Saved;   // when the save comes
    bool Refused;
  } cases[] = {{0444, 0444, true}, {0444, 0644, false}};
  ASSERT_NO_FATAL_FAILURE(OpenNotes("old\n"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Saved);
    Chmod("/www/notes.txt", c.Listed);
    ASSERT_TRUE(driver.Files().Refresh(Page()).isEmpty());
    WaitIdle();
    Chmod("/www/notes.txt", c.Saved);
    view.DebugText.clear();
    Save();
    EXPECT_EQ(Page()->Saved(), !c.Refused) << view.Status[0].toStdString();
    EXPECT_EQ(Lstat("/www/notes.txt").st_mode & 07777, c.Saved);
    if (c.Refused) {
      EXPECT_EQ(view.Status[0],
                "notes.txt is read-only on the server (mode 0444). Quillery does not change a "
                "file's permissions to save it.");
      EXPECT_EQ(Writes(), QStringList());
      EXPECT_EQ(server.ReadFile("/www/notes.txt"), "old\n");
    } else {
      EXPECT_EQ(Writes(), InPlaceWrites("/www/notes.txt"));
      EXPECT_EQ(server.ReadFile("/www/notes.txt"), kTyped);
    }
  }
}

}  // namespace

// A write that fails after psftp opened the file has cut it: the old bytes
// go back in place at once. When they cannot, the backup stays and the
// message names it.
struct TCutCase {
  const char* Name;
  qint64 FailAfter;  // bytes of the file's write, and of the putting back
  QByteArray OnServer;
  bool BakLeft;
  QString Status;
};

void PrintTo(const TCutCase& Case, std::ostream* Out) { *Out << Case.Name; }

namespace {

const QByteArray kOld = "old\n";

const TCutCase kCuts[] = {
    {"PutBack", 6, kOld, false,
     "notes.txt was not saved: the server could not store all of it (its disk may be full). "
     "The server's copy was put back as it was; your text is still here."},
    {"NotPutBack", 2, "ol", true,
     "notes.txt was not saved: the server could not store all of it (its disk may be full), "
     "and its earlier text could not be put back. That text is kept on the server in "
     "/www/.notes.txt.quillery-R.bak; your text is still here."},
};

class CutTest : public InPlaceTest, public ::testing::WithParamInterface<TCutCase> {};

TEST_P(CutTest, AFailedWritePutsTheOldBytesBack) {
  const TCutCase& c = GetParam();
  server.FailWriteAfter("/www/notes.txt", c.FailAfter);
  ASSERT_NO_FATAL_FAILURE(OpenNotes(kOld));
  Save();
  EXPECT_FALSE(Page()->Saved());
  EXPECT_EQ(Page()->Text, kTyped);
  EXPECT_EQ(server.ReadFile("/www/notes.txt"), c.OnServer);
  EXPECT_EQ(Page()->Document().LastSaveCut, c.BakLeft);
  QString status = view.Status[0];
  status.replace(QRegularExpression("quillery-[0-9a-f]{12}"), "quillery-R");
  EXPECT_EQ(status.toStdString(), c.Status.toStdString());
  const QStringList left = Leftovers();
  if (c.BakLeft) {
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(server.ReadFile("/www/" + left[0]), kOld);
  } else {
    EXPECT_EQ(left, QStringList());
    QStringList writes = InPlaceWrites("/www/notes.txt");
    writes.insert(2, writes[1]);  // the old bytes, put back
    EXPECT_EQ(Writes(), writes);
  }
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutTest, ::testing::ValuesIn(kCuts),
                         [](const ::testing::TestParamInfo<TCutCase>& Info) {
                           return std::string(Info.param.Name);
                         });

}  // namespace

// A folder that takes no new file, or a disk with no room for the backup:
// the person is asked, and only their yes writes the file without one.
struct TRefusedCase {
  const char* Name;
  std::function<void(TestServer&)> Refuse;
  const char* Answer;
  QString Cause;
  QStringList Writes;
  bool Saved;
};

void PrintTo(const TRefusedCase& Case, std::ostream* Out) { *Out << Case.Name; }

namespace {

const QString kBakPut = "put \"/www/.notes.txt.quillery-R.bak\"";

const TRefusedCase kRefusals[] = {
    {"NoNewFileYes",
     [](TestServer& S) { S.Deny("/www/.notes.txt.quillery-*"); },
     "Save Without Backup",
     "the server does not let you write there",
     {kBakPut, "put \"/www/notes.txt\""},
     true},
    {"NoNewFileNo",
     [](TestServer& S) { S.Deny("/www/.notes.txt.quillery-*"); },
     "Cancel",
     "the server does not let you write there",
     {kBakPut},
     false},
    // The part that fitted goes before the question.
    {"DiskFullNo",
     [](TestServer& S) { S.FailWriteAfter("/www/.notes.txt.quillery-*", 2); },
     "Cancel",
     "the server could not store all of it (its disk may be full)",
     {kBakPut, "rm \"/www/.notes.txt.quillery-R.bak\""},
     false},
};

class RefusedTest : public InPlaceTest, public ::testing::WithParamInterface<TRefusedCase> {};

TEST_P(RefusedTest, ABackupRefusedIsAskedAbout) {
  const TRefusedCase& c = GetParam();
  c.Refuse(server);
  ASSERT_NO_FATAL_FAILURE(OpenNotes("old text\n"));
  prompts.ChoiceAnswers = {c.Answer};
  Save();
  ASSERT_EQ(prompts.Choices.size(), 1);
  EXPECT_EQ(prompts.Choices[0].toStdString(),
            ("There is no room beside notes.txt for a backup (" + c.Cause +
             "). Save it without a backup? If this save is cut, the server's copy will be "
             "incomplete until you save again.")
                .toStdString());
  EXPECT_EQ(prompts.Offered.back(), QStringList({"Save Without Backup", "Cancel"}));
  EXPECT_EQ(Writes(), c.Writes);
  EXPECT_EQ(Page()->Saved(), c.Saved);
  EXPECT_EQ(server.ReadFile("/www/notes.txt"), c.Saved ? kTyped : QByteArray("old text\n"));
  EXPECT_EQ(Leftovers(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<TRefusedCase>& Info) {
                           return std::string(Info.param.Name);
                         });

}  // namespace
