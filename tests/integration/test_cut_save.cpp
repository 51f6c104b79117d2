// A save cut while it wrote the file leaves the server's earlier text beside
// it; the next listing of that folder asks what becomes of it, and each
// answer does on the server what it says. The cut is real: psftp is ended
// while the server holds the file's write, after it opened (and so emptied)
// the file.
#include "SavingTest.h"

namespace {

const QByteArray kOld = "old text\n";
const QByteArray kNew = "the new text\n";  // what SavingTest types
const QString kBak = "/www/.notes.txt.quillery-R.bak";

class CutSaveTest : public SavingTest {
 protected:
  // An editing controller that opens files in new pages (the fixture's own
  // has no pages to make); it hears the driver from now on.
  TRemoteEditor::THooks Hooks() {
    TRemoteEditor::THooks hooks;
    hooks.NewPage = [this]() -> IPage* { return view.AddPage(); };
    return hooks;
  }
  TRemoteEditor editor{driver, prompts, Hooks()};

  void CutASave() {
    server.HoldWriteAfter("/www/notes.txt", 0);
    ASSERT_NO_FATAL_FAILURE(Connect());
    server.WriteFile("/www/notes.txt", kOld);
    ASSERT_NO_FATAL_FAILURE(Open(Page(), "notes.txt"));
    inode = Lstat("/www/notes.txt").st_ino;
    Page()->Text = kTyped;
    Page()->SetSaved(false);
    editor.Save(Page());
    ASSERT_TRUE(server.WaitUntilHeld());
    driver.Abort();
    ASSERT_TRUE(WaitFor([&] { return !redirector.Running(); }));
    // The server still carries out the write it held: the text reached it,
    // but psftp never heard that it was written, nor removed the backup.
    server.ReleaseHeld();
    ASSERT_TRUE(WaitFor([&] { return server.ReadFile("/www/notes.txt") == kTyped; }));
    ASSERT_EQ(Leftovers().size(), 1);
  }
  // Connects again; the starting folder's listing is where the cut shows.
  void Reconnect() {
    const size_t keys = view.HostKeyRequests.size();
    view.ConnectAction(driver);
    ASSERT_TRUE(
        WaitFor([&] { return view.HostKeyRequests.size() > keys || driver.Connected(); }, 30000));
    if (view.HostKeyRequests.size() > keys) driver.AnswerHostKey(THostKeyAnswer::Trust);
    ASSERT_TRUE(
        WaitFor([&] { return driver.Connected() && !driver.Busy() && !editor.Asking(); }, 30000));
    ASSERT_TRUE(WaitFor([&] { return !prompts.Choices.isEmpty(); }, 10000))
        << view.DebugText.toStdString();
    WaitIdle();
  }
  static QString Ours(QString Text) {
    return Text.replace(QRegularExpression("quillery-[0-9a-f]{12}"), "quillery-R");
  }
  ino_t inode = 0;
};

}  // namespace

struct TCutAnswer {
  const char* Answer;  // empty: the question is closed
  QByteArray OnServer;
  bool CopyLeft;
  QString Told;  // empty: nothing
  int Pages;     // open afterwards
};

void PrintTo(const TCutAnswer& Case, std::ostream* Out) { *Out << Case.Answer; }

namespace {

const TCutAnswer kAnswers[] = {
    {"Put Back the Earlier Text", kOld, false, "/www/notes.txt has its earlier text again.", 1},
    {"Keep the Server's File", kNew, false,
     "/www/notes.txt is kept as the server holds it; its earlier text in " + kBak + " was removed.",
     1},
    {"Open Both", kNew, true, "", 3},
    // Both texts stay, to be asked about at the next connection.
    {"", kNew, true, "", 1},
};

class CutAnswerTest : public CutSaveTest, public ::testing::WithParamInterface<TCutAnswer> {};

TEST_P(CutAnswerTest, TheNextListingAsksAndTheAnswerDoesWhatItSays) {
  const TCutAnswer& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(CutASave());
  prompts.ChoiceAnswers = {c.Answer};
  ASSERT_NO_FATAL_FAILURE(Reconnect());

  ASSERT_EQ(prompts.Choices.size(), 1);
  EXPECT_EQ(Ours(prompts.Choices[0]).toStdString(),
            ("The last save of /www/notes.txt did not finish. The server's file holds 13 bytes; "
             "the text before that save is kept in " +
             kBak + ".")
                .toStdString());
  EXPECT_EQ(prompts.Offered.back(),
            QStringList({"Put Back the Earlier Text", "Keep the Server's File", "Open Both"}));
  EXPECT_EQ(server.ReadFile("/www/notes.txt"), c.OnServer);
  EXPECT_EQ(Lstat("/www/notes.txt").st_ino, inode);  // written in place, never replaced
  EXPECT_EQ(Leftovers().size(), c.CopyLeft ? 1 : 0);
  EXPECT_EQ(Ours(view.Errors.join("\n")).toStdString(), c.Told.toStdString());
  ASSERT_EQ(view.PageCount(), c.Pages);
  if (c.Pages == 3) {
    EXPECT_EQ(view.Page(1)->Text, kTyped);
    EXPECT_EQ(view.Page(2)->Text, kOld);
  }
  // The page whose save was cut keeps the person's text, unsaved.
  EXPECT_EQ(Page()->Text, kTyped);
  EXPECT_FALSE(Page()->Saved());
}

INSTANTIATE_TEST_SUITE_P(Answers, CutAnswerTest, ::testing::ValuesIn(kAnswers),
                         [](const ::testing::TestParamInfo<TCutAnswer>& Info) {
                           std::string name;
                           for (const char* c = Info.param.Answer; *c; ++c)
                             if (isalpha(uchar(*c))) name += *c;
                           return name.empty() ? std::string("Closed") : name;
                         });

// Somebody wrote the file after the cut, more than that save or its backup
// ever held: the journal shows it, and the earlier text is offered to be
// seen, never put back over the newer one.
TEST_F(CutSaveTest, AFileWrittenSinceIsNeverPutBackOver) {
  ASSERT_NO_FATAL_FAILURE(CutASave());
  const QByteArray theirs(200, 't');
  server.WriteFile("/www/notes.txt", theirs);
  prompts.ChoiceAnswers = {"Keep the Server's File"};
  ASSERT_NO_FATAL_FAILURE(Reconnect());
  ASSERT_EQ(prompts.Choices.size(), 1);
  EXPECT_EQ(Ours(prompts.Choices[0]).toStdString(),
            ("The last save of /www/notes.txt did not finish, and the file has been written "
             "since: it holds 200 bytes, more than that save wrote. The text before that save is "
             "kept in " +
             kBak + ".")
                .toStdString());
  EXPECT_EQ(prompts.Offered.back(), QStringList({"Keep the Server's File", "Open Both"}));
  EXPECT_EQ(server.ReadFile("/www/notes.txt"), theirs);
  EXPECT_TRUE(Leftovers().isEmpty());
}

// A listing shown again in the same connection does not ask again, and a
// backup that a save under way is using is no cut save: a listing asked
// for while the backup is written runs before the file's write.
TEST_F(CutSaveTest, AskedOncePerConnectionAndNeverAboutASaveUnderWay) {
  server.HoldWriteAfter("/www/.other.txt.quillery-*", 0);
  server.WriteFile("/www/other.txt", kOld);
  ASSERT_NO_FATAL_FAILURE(CutASave());
  ASSERT_NO_FATAL_FAILURE(Reconnect());
  ASSERT_EQ(prompts.Choices.size(), 1);
  ASSERT_TRUE(driver.Files().Refresh(Page()).isEmpty());
  WaitIdle();
  EXPECT_EQ(prompts.Choices.size(), 1);

  server.HoldAgain();
  FakePage* other = Page();
  ASSERT_NO_FATAL_FAILURE(Open(other, "other.txt"));
  ASSERT_EQ(other->Text, kOld);
  other->Text = kTyped;
  other->SetSaved(false);
  editor.Save(other);
  ASSERT_TRUE(WaitFor([&] { return Leftovers().filter(".other.txt.").size() == 1; }))
      << view.DebugText.toStdString();
  ASSERT_TRUE(driver.Files().Refresh(Page()).isEmpty());
  server.ReleaseHeld();
  ASSERT_TRUE(WaitFor([&] { return !driver.Busy() && !editor.Asking(); }, 30000));
  EXPECT_TRUE(other->Saved());
  EXPECT_EQ(server.ReadFile("/www/other.txt"), kTyped);
  EXPECT_EQ(prompts.Choices.size(), 1) << prompts.Choices.join("\n").toStdString();
}

}  // namespace
