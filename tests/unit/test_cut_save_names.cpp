// Which hidden names beside a file tell of a save that did not finish, and
// the journal that says how far such a save got, read back as written
// whatever the names hold.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "remote/listing/Dir.h"
#include "remote/listing/ListingParser.h"
#include "remote/session/CutSave.h"
#include "remote/session/SaveJournal.h"

namespace {

void Add(TDir& Dir, const QString& Line) {
  TListingParser::TEntry entry;
  ASSERT_TRUE(TListingParser::ParseEntry(Line, entry)) << Line.toStdString();
  auto file = std::make_unique<TFile>(entry.Name);
  file->SetIsDirectory(entry.IsDirectory);
  file->SetKind(entry.Kind);
  file->SetSize(entry.Size);
  Dir.AddFile(std::move(file), entry.Owner);
}

QString Line(const char* Mode, int Size, const QString& Name) {
  return QString("%1    1 tester   www   %2 Dec 11 05:31 %3").arg(Mode).arg(Size).arg(Name);
}

}  // namespace

TEST(CutSave, OnlyOurOwnWholeNamesCount) {
  const struct {
    const char* Name;
    const char* Target;  // empty: not ours
    bool Backup;
  } cases[] = {
      {".notes.txt.quillery-0123456789ab.bak", "notes.txt", true},
      {".notes.txt.quillery-0123456789ab.old", "notes.txt", false},
      {".a.b.c.quillery-0123456789ab.bak", "a.b.c", true},
      {"..quillery-0123456789ab.bak", "", false},
      {".notes.txt.quillery-0123456789ab.new", "", false},
      {".notes.txt.quillery-0123456789AB.bak", "", false},
      {".notes.txt.quillery-0123456789a.bak", "", false},
      {"notes.txt.quillery-0123456789ab.bak", "", false},
      {".notes.txt.quillery-0123456789ab.bak.x", "", false},
      {".quillery-0123456789ab.bak", "", false},
  };
  for (const auto& c : cases) {
    TCutSave::TKind kind = TCutSave::TKind::Earlier;
    EXPECT_EQ(TCutSave::TargetName(c.Name, kind).toStdString(), c.Target) << c.Name;
    if (*c.Target) {
      EXPECT_EQ(kind == TCutSave::TKind::Backup, c.Backup) << c.Name;
    }
  }
}

// A backup always tells of a cut save; a swap's earlier copy only when the
// file is gone, as a swap that renamed its copy in has saved the file.
TEST(CutSave, AListingShowsWhichSavesWereCut) {
  TDir dir;
  dir.SetName("/www");
  Add(dir, Line("-rw-r--r--", 0, "notes.txt"));
  Add(dir, Line("-rw-------", 9, ".notes.txt.quillery-0123456789ab.bak"));
  Add(dir, Line("-rw-r--r--", 5, "kept.txt"));
  Add(dir, Line("-rw-r--r--", 4, ".kept.txt.quillery-0123456789ab.old"));
  Add(dir, Line("-rw-r--r--", 7, ".gone.txt.quillery-0123456789ab.old"));
  Add(dir, Line("drwxr-xr-x", 4096, ".dir.quillery-0123456789ab.bak"));
  Add(dir, Line("lrwxrwxrwx", 4, ".link.quillery-0123456789ab.bak"));
  dir.Sort();
  const std::vector<TCutSave> cuts = TCutSave::In(dir);
  ASSERT_EQ(cuts.size(), 2u);
  const TCutSave& gone = cuts[0].Target == "/www/gone.txt" ? cuts[0] : cuts[1];
  const TCutSave& notes = cuts[0].Target == "/www/gone.txt" ? cuts[1] : cuts[0];
  EXPECT_EQ(notes.Leftover, "/www/.notes.txt.quillery-0123456789ab.bak");
  EXPECT_TRUE(notes.TargetListed);
  EXPECT_EQ(notes.TargetBytes, 0);
  EXPECT_EQ(notes.Question(),
            "The last save of /www/notes.txt did not finish. The server's file holds 0 bytes; "
            "the text before that save is kept in /www/.notes.txt.quillery-0123456789ab.bak (9 "
            "bytes; nothing on this computer shows whether that copy is whole).");
  EXPECT_EQ(notes.Answers(),
            QStringList({"Put Back the Earlier Text", "Keep the Server's File", "Open Both"}));
  EXPECT_FALSE(gone.TargetListed);
  EXPECT_EQ(gone.Kind, TCutSave::TKind::Earlier);
  EXPECT_EQ(gone.Question(),
            "The last save of /www/gone.txt did not finish, and there is no /www/gone.txt on the "
            "server. The text before that save is kept in "
            "/www/.gone.txt.quillery-0123456789ab.old.");
  EXPECT_EQ(gone.Answers(), QStringList({"Put Back the Earlier Text", "Open the Earlier Text"}));
  EXPECT_EQ(gone.AnswerAt(1), TCutSave::TAnswer::Open);
  EXPECT_EQ(notes.AnswerAt(1), TCutSave::TAnswer::Keep);

  // Written since, by somebody: the earlier text is never put back over it.
  TCutSave moved = notes;
  moved.Journal = "/journal";
  moved.MovedOn = true;
  moved.TargetBytes = 500;
  EXPECT_EQ(moved.Question(),
            "The last save of /www/notes.txt did not finish, and the file has been written "
            "since: it holds 500 bytes, more than that save wrote. The text before that save is "
            "kept in /www/.notes.txt.quillery-0123456789ab.bak.");
  EXPECT_EQ(moved.Answers(), QStringList({"Keep the Server's File", "Open Both"}));
  EXPECT_EQ(moved.AnswerAt(0), TCutSave::TAnswer::Keep);
  EXPECT_EQ(moved.AnswerAt(1), TCutSave::TAnswer::Open);
}

// Names from the server are data: one that holds a line break or "=" reads
// back as itself and never as a line of the journal.
TEST(SaveJournal, ReadsBackWhatWasWrittenWhateverTheNames) {
  QTemporaryDir folder;
  TSaveJournal written;
  written.Server = "ann@example.org:2222";
  written.Target = "/www/odd\nstate=removing\n=name%41";
  written.Backup = "/www/.odd.quillery-0123456789ab.bak";
  written.BackupBytes = 12;
  written.NewBytes = 34;
  written.State = TSaveJournal::TState::Writing;
  written.Time = QDateTime::currentDateTimeUtc();
  const QString path = TSaveJournal::PathIn(folder.path());
  ASSERT_TRUE(written.Write(path));
  EXPECT_EQ(QFile::permissions(path) & 0x0077, 0);  // nobody else's to read
  const std::optional<TSaveJournal> read = TSaveJournal::Read(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Server, written.Server);
  EXPECT_EQ(read->Target, written.Target);
  EXPECT_EQ(read->Backup, written.Backup);
  EXPECT_EQ(read->BackupBytes, 12);
  EXPECT_EQ(read->NewBytes, 34);
  EXPECT_EQ(read->State, TSaveJournal::TState::Writing);
  EXPECT_EQ(read->Time.toString(Qt::ISODate), written.Time.toString(Qt::ISODate));

  for (const QByteArray& other : {QByteArray(), QByteArray("state=writing\n"),
                                  QByteArray("quillery save journal 1\nserver=a\n")}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(other);
    file.close();
    EXPECT_FALSE(TSaveJournal::Read(path)) << other.toStdString();
  }
}
