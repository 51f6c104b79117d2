// The list's commands act on exactly the entry chosen, with the real psftp
// against the loopback server. psftp makes the server's real path of every
// path before it acts, so a link's target is what "rm" and "mv" would reach;
// each case checks the server's own tree afterwards, not only the words.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

#include "DriverSessionTest.h"
#include "WaitFor.h"
#include "remote/listing/Dir.h"
#include "remote/listing/File.h"
#include "remote/session/EntryRefusal.h"

namespace {

class ChosenEntryTest : public DriverSessionTest {
 protected:
  ChosenEntryTest() { HookFileCommands(); }
  FakePage* List() { return view.Page(0); }
  TFileCommands& Files() { return driver.Files(); }
  // The last entry the list shows as Name (of two shown alike, the second).
  const TFile& Entry(const QString& Name) {
    const TDir* dir = List()->Dir();
    const TFile* found = nullptr;
    for (int i = 0; dir && i < dir->Count(); ++i)
      if (dir->Files(i)->RemoteName() == Name) found = dir->Files(i);
    if (!found) throw std::runtime_error("not listed: " + Name.toStdString());
    return *found;
  }
  bool OnServer(const QString& Path) const { return QFileInfo::exists(server.Served(Path)); }
  void Link(const QString& Target, const QString& RemotePath) const {
    ASSERT_TRUE(QFile::link(Target, server.Served(RemotePath))) << RemotePath.toStdString();
  }
  // The links and their targets the tests must never lose, and a pair of
  // files psftp shows alike ("tab<TAB>here.txt" shows as "tabhere.txt").
  void MakeTree() const {
    QDir().mkpath(server.Served("/www/other/inside"));
    server.WriteFile("/www/other/precious.txt", "PRECIOUS\n");
    Link("other/precious.txt", "/www/flink");
    Link("other", "/www/dlink");
    server.WriteFile("/www/tabhere.txt", "REAL\n");
    server.WriteFile("/www/tab\there.txt", "TABBED\n");
  }
  void ExpectTreeWhole() const {
    EXPECT_EQ(server.ReadFile("/www/other/precious.txt"), "PRECIOUS\n");
    EXPECT_TRUE(QFileInfo(server.Served("/www/other/inside")).isDir());
    EXPECT_EQ(QFileInfo(server.Served("/www/flink")).symLinkTarget(),
              server.Served("/www/other/precious.txt"));
    EXPECT_TRUE(QFileInfo(server.Served("/www/dlink")).isSymLink());
    EXPECT_EQ(server.ReadFile("/www/tabhere.txt"), "REAL\n");
    EXPECT_EQ(server.ReadFile("/www/tab\there.txt"), "TABBED\n");
  }
  // What psftp was sent since Mark, as the debug log shows commands.
  QString SentSince(const QString& Mark) const { return view.DebugText.mid(Mark.size()); }
};

// One table over the entry kinds: a link to a file, a link to a folder and
// either of two files shown alike are refused before psftp hears a word.
TEST_F(ChosenEntryTest, LinksAndNamesakesAreRefusedBeforeAnythingIsSent) {
  MakeTree();
  ASSERT_NO_FATAL_FAILURE(Connect());
  ASSERT_TRUE(Entry("flink").IsLink()) << List()->Items.join(", ").toStdString();
  ASSERT_EQ(List()->Dir()->CountNamed("tabhere.txt"), 2);
  QTemporaryDir local;
  const struct {
    const char* Command;
    QString Name;
    std::function<QString(const TFile&)> Run;
    QString Refusal;
  } cases[] = {
      {"Delete", "flink", [&](const TFile& E) { return Files().Delete(List(), {&E}); },
       TEntryRefusal::Link("flink")},
      {"Delete", "dlink", [&](const TFile& E) { return Files().Delete(List(), {&E}); },
       TEntryRefusal::Link("dlink")},
      {"Rename", "flink", [&](const TFile& E) { return Files().Rename(List(), E, "renamed"); },
       TEntryRefusal::Link("flink")},
      {"Rename", "dlink", [&](const TFile& E) { return Files().Rename(List(), E, "dlink-old"); },
       TEntryRefusal::Link("dlink")},
      {"Delete", "tabhere.txt", [&](const TFile& E) { return Files().Delete(List(), {&E}); },
       TEntryRefusal::Namesake("tabhere.txt")},
      {"Rename", "tabhere.txt", [&](const TFile& E) { return Files().Rename(List(), E, "x.txt"); },
       TEntryRefusal::Namesake("tabhere.txt")},
      {"Download a Copy", "tabhere.txt",
       [&](const TFile& E) { return Files().DownloadCopy(List(), E, local.filePath("copy")); },
       TEntryRefusal::Namesake("tabhere.txt")},
  };
  for (const auto& c : cases) {
    const QString before = view.DebugText;
    EXPECT_EQ(c.Run(Entry(c.Name)), c.Refusal) << c.Command << " " << c.Name.toStdString();
    WaitIdle();
    EXPECT_EQ(SentSince(before), "") << c.Command << " " << c.Name.toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(local.filePath("copy")));
  ExpectTreeWhole();
  EXPECT_FALSE(OnServer("/www/renamed"));
  EXPECT_FALSE(OnServer("/www/dlink-old"));
}

// The list was read while the names were plain files; since then another
// client made them links. The look just before the command sees that, and
// neither "rm" nor "mv" goes out.
TEST_F(ChosenEntryTest, AnEntryThatBecameALinkAfterTheListingIsLeftAlone) {
  MakeTree();
  server.WriteFile("/www/was-file.txt", "old\n");
  QDir().mkpath(server.Served("/www/was-folder"));
  ASSERT_NO_FATAL_FAILURE(Connect());
  ASSERT_FALSE(Entry("was-file.txt").IsLink());
  ASSERT_TRUE(QFile::remove(server.Served("/www/was-file.txt")));
  ASSERT_TRUE(QDir().rmdir(server.Served("/www/was-folder")));
  Link("other/precious.txt", "/www/was-file.txt");
  Link("other", "/www/was-folder");

  const QString before = view.DebugText;
  EXPECT_EQ(Files().Delete(List(), {&Entry("was-file.txt")}), "");
  WaitIdle();
  EXPECT_EQ(Files().Rename(List(), Entry("was-folder"), "moved"), "");
  WaitIdle();
  // The list has learnt what the entry now is.
  EXPECT_EQ(Files().Delete(List(), {&Entry("was-folder")}), TEntryRefusal::Link("was-folder"));
  WaitIdle();
  const QString sent = SentSince(before);
  for (const char* command : {"rm \"", "rmdir \"", "mv \""})
    EXPECT_FALSE(sent.contains(command)) << command << "\n" << sent.toStdString();
  EXPECT_EQ(view.Errors,
            QStringList({TEntryRefusal::Link("was-file.txt"), TEntryRefusal::Link("was-folder")}));
  ExpectTreeWhole();
  EXPECT_TRUE(QFileInfo(server.Served("/www/was-folder")).isSymLink());
  EXPECT_FALSE(OnServer("/www/moved"));
  EXPECT_TRUE(Entry("was-file.txt").IsLink());
}

// A name taken after the listing: by a file, the rename is refused; by a
// folder made between the look and psftp's own "mv", the file went into it,
// which is said, and its page follows it.
TEST_F(ChosenEntryTest, RenameOntoANameTakenMeanwhile) {
  server.MakeFolderOnStat("/www/later");
  ASSERT_NO_FATAL_FAILURE(Connect());
  Open(List(), "notes.txt");
  server.WriteFile("/www/taken.txt", "someone else's\n");
  EXPECT_EQ(Files().Rename(List(), Entry("app.js"), "taken.txt"), "");
  WaitIdle();
  EXPECT_EQ(view.Status[0], "taken.txt already exists.");
  EXPECT_EQ(server.ReadFile("/www/taken.txt"), "someone else's\n");
  EXPECT_TRUE(OnServer("/www/app.js"));
  EXPECT_TRUE(List()->Items.contains("taken.txt"));

  EXPECT_EQ(Files().Rename(List(), Entry("notes.txt"), "later"), "");
  WaitIdle();
  EXPECT_EQ(server.ReadFile("/www/later/notes.txt"), "first line\nsecond line\n");
  EXPECT_EQ(view.Errors,
            QStringList({"notes.txt was moved into the folder later, which appeared meanwhile"}));
  EXPECT_EQ(List()->Document().RemotePath, "/www/later/notes.txt");
  EXPECT_FALSE(List()->Items.contains("notes.txt"));
  EXPECT_TRUE(List()->Items.contains("[later]")) << List()->Items.join(", ").toStdString();
}

// A dangling link: the server would resolve "mkdir" of its name to its
// target, and make a folder elsewhere.
TEST_F(ChosenEntryTest, NewFolderNeverGoesThroughALinkMadeMeanwhile) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  Link("nowhere", "/www/dangling");
  EXPECT_EQ(Files().NewFolder(List(), "dangling"), "");
  WaitIdle();
  EXPECT_EQ(view.Status[0], "dangling already exists.");
  EXPECT_FALSE(OnServer("/www/nowhere"));
  EXPECT_FALSE(view.DebugText.contains("mkdir ")) << view.DebugText.toStdString();
}

// The plain cases still work, each with one look first.
TEST_F(ChosenEntryTest, PlainFilesAndFoldersAreStillDeletedAndRenamed) {
  QDir().mkpath(server.Served("/www/empty"));
  ASSERT_NO_FATAL_FAILURE(Connect());
  EXPECT_EQ(Files().Delete(List(), {&Entry("app.js")}), "");
  WaitIdle();
  EXPECT_EQ(Files().Rename(List(), Entry("empty"), "still empty"), "");
  WaitIdle();
  EXPECT_FALSE(OnServer("/www/app.js"));
  EXPECT_TRUE(QFileInfo(server.Served("/www/still empty")).isDir());
  EXPECT_EQ(Files().Delete(List(), {&Entry("still empty")}), "");
  WaitIdle();
  EXPECT_FALSE(OnServer("/www/still empty"));
  EXPECT_EQ(view.Status[0], "Deleted still empty");
  EXPECT_TRUE(view.Errors.isEmpty()) << view.Errors.join("; ").toStdString();
}

class UploadConflictTest : public ChosenEntryTest {
 protected:
  QString Local(const QString& Name, const QByteArray& Bytes) {
    const QString path = local.filePath(Name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bytes);
    return path;
  }
  void Upload(const QStringList& Files) {
    editing.Upload(List(), Files);
    WaitIdle();
  }
  QTemporaryDir local;
};

// A name that is on the server is replaced only when the person says so,
// after seeing both files; Cancel drops the files still waiting.
TEST_F(UploadConflictTest, AnExistingFileIsReplacedOnlyAfterAsking) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  FakePage* page = view.AddPage();
  page->SetDir(List()->Dir());
  Open(page, "notes.txt");
  const QString notes = Local("notes.txt", "local notes\n");
  const QString style = Local("style.css", "local style\n");
  const QString fresh = Local("fresh.txt", "fresh\n");

  prompts.ChoiceAnswers = {"Skip", "Cancel"};
  Upload({notes, style, fresh});
  EXPECT_EQ(server.ReadFile("/www/notes.txt"), "first line\nsecond line\n");
  EXPECT_NE(server.ReadFile("/www/style.css"), "local style\n");
  EXPECT_FALSE(OnServer("/www/fresh.txt"));
  ASSERT_EQ(prompts.Choices.size(), 2);
  const QRegularExpression question(
      "^notes\\.txt already exists on the server \\(23 bytes, changed today \\d\\d:\\d\\d\\)\\. "
      "Replace it with .*/notes\\.txt \\(12 bytes, changed today \\d\\d:\\d\\d\\)\\?$");
  EXPECT_TRUE(question.match(prompts.Choices[0]).hasMatch()) << prompts.Choices[0].toStdString();
  EXPECT_EQ(prompts.Offered.front(), QStringList({"Replace", "Skip", "Cancel"}));
  EXPECT_TRUE(prompts.Confirms.isEmpty());

  prompts.ChoiceAnswers = {"Replace"};
  Upload({notes, fresh});
  EXPECT_EQ(server.ReadFile("/www/notes.txt"), "local notes\n");
  EXPECT_EQ(server.ReadFile("/www/fresh.txt"), "fresh\n");
  EXPECT_EQ(prompts.Confirms, QStringList({"Upload the file " + fresh + " to the server?"}));
  // The page open on the replaced file knows the server's copy moved on.
  EXPECT_FALSE(page->Document().Fingerprint.ListingSettled);
  page->Type("mine\n");
  page->SetSaved(false);
  prompts.ChoiceAnswers = {"Cancel"};
  editing.Save(page);
  WaitIdle();
  EXPECT_EQ(server.ReadFile("/www/notes.txt"), "local notes\n");
  EXPECT_EQ(prompts.Choices.size(), 4) << prompts.Choices.join("; ").toStdString();
}

// A link, a folder, or a name psftp shows twice is never written over.
TEST_F(UploadConflictTest, LinksFoldersAndNamesakesAreNeverReplaced) {
  MakeTree();
  ASSERT_NO_FATAL_FAILURE(Connect());
  Link("other/precious.txt", "/www/late-link");  // after the listing
  const struct {
    QString Name;
    QString Refusal;
  } cases[] = {
      {"flink", TEntryRefusal::Link("flink")},
      {"late-link", TEntryRefusal::Link("late-link")},
      {"sub", "sub is a folder on the server; a file cannot replace it."},
      {"tabhere.txt", TEntryRefusal::Namesake("tabhere.txt")},
  };
  for (const auto& c : cases) {
    prompts.Errors.clear();
    Upload({Local(c.Name, "LOCAL\n")});
    EXPECT_EQ(prompts.Errors, QStringList({c.Refusal})) << c.Name.toStdString();
  }
  EXPECT_TRUE(prompts.Choices.isEmpty()) << prompts.Choices.join("; ").toStdString();
  EXPECT_TRUE(prompts.Confirms.isEmpty()) << prompts.Confirms.join("; ").toStdString();
  ExpectTreeWhole();
  EXPECT_EQ(server.ReadFile("/www/sub/inner.txt"), "inside\n");
  EXPECT_FALSE(OnServer("/www/sub/sub"));
  EXPECT_FALSE(view.DebugText.contains("put ")) << view.DebugText.toStdString();
}

}  // namespace
