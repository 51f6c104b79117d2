// The answers of "mv", "rm" and "chmod" as psftp 0.78 prints them against an SFTP
// server (recorded against the loopback server), read by the operations a
// save's swap is made of.
#include <gtest/gtest.h>

#include "remote/listing/Directories.h"
#include "remote/listing/ListingParser.h"
#include "remote/operations/ChmodOperation.h"
#include "remote/operations/MakeDirOperation.h"
#include "remote/operations/MoveOperation.h"
#include "remote/operations/PsftpCommand.h"
#include "remote/operations/RemoveOperation.h"
#include "remote/session/SwapChoice.h"

TEST(SwapOperations, PatternArgumentsMatchOnlyThemselves) {
  struct Case {
    QByteArray path;
    QByteArray expected;
  } cases[] = {
      {"/www/a.txt", "/www/a.txt"},
      {"/www/st*r", "/www/st\\*r"},
      {"/www/[x]?.txt", "/www/\\[x\\]\\?.txt"},
      {"/www/back\\slash", "/www/back\\\\slash"},
      {"/www/caf\xc3\xa9 (1).txt", "/www/caf\xc3\xa9 (1).txt"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TPsftpCommand::LiteralPattern(c.path), c.expected) << c.path.constData();
  // Only the source of "mv" is a pattern; its destination is taken as it is.
  EXPECT_EQ(TMoveOperation(nullptr, "/www/a*b", "/www/.a*b.x", QString()).Command(),
            "mv \"/www/a\\*b\" \"/www/.a*b.x\"");
  EXPECT_EQ(TRemoveOperation(nullptr, "/www/a\"*", QString()).Command(), "rm \"/www/a\"\"\\*\"");
}

// psftp names the real paths it used. An answer naming another path means
// the server resolved ours to something else (a link's target, a folder
// that appeared under the new name): never a success, and the path it
// acted on is kept for the message.
TEST(SwapOperations, MoveCountsOnlyExactlyItsOwnPaths) {
  struct Case {
    QStringList lines;
    bool succeeded;
    bool sourceMissing;
    QString actedOn;
    bool movedInto;
  } cases[] = {
      {{"/www/a.txt -> /www/.a.old"}, true, false, "", false},
      // A link's target moved, or the folder resolved elsewhere.
      {{"/www/other/precious.txt -> /www/.a.old"}, false, false, "/www/other/precious.txt", false},
      {{"/srv/www/a.txt -> /srv/www/.a.old"}, false, false, "/srv/www/a.txt", false},
      {{"/www/b.txt -> /www/.a.old"}, false, false, "/www/b.txt", false},
      // ".a.old" became a folder after the listing: psftp moved a.txt into it.
      {{"/www/a.txt -> /www/.a.old/a.txt"}, false, false, "/www/.a.old/a.txt", true},
      {{"/www/a.txt -> /www/.a.old", "/www/a.txt -> /www/.a.old"}, false, false, "", false},
      {{"mv /www/a.txt /www/.a.old: failure"}, false, false, "", false},
      {{"mv /www/a.txt /www/.a.old: permission denied"}, false, false, "", false},
      {{"mv /www/a.txt /www/.a.old: no such file or directory"}, false, true, "", false},
      {{}, false, false, "", false},
  };
  for (const Case& c : cases) {
    TMoveOperation move(nullptr, "/www/a.txt", "/www/.a.old", "/www/a.txt");
    for (const QString& line : c.lines) move.Line(line);
    const std::string where = c.lines.join(" | ").toStdString();
    EXPECT_EQ(move.Succeeded(), c.succeeded) << where;
    EXPECT_EQ(move.SourceMissing(), c.sourceMissing) << where;
    EXPECT_EQ(move.ActedOn(), c.actedOn) << where;
    EXPECT_EQ(move.MovedInto(), c.movedInto) << where;
    if (!c.succeeded) {
      EXPECT_FALSE(move.Error().isEmpty());
    }
  }
}

TEST(SwapOperations, RemoveAndMakeDirCountOnlyOkForExactlyTheirPath) {
  struct Case {
    QStringList lines;
    bool succeeded;
    QString actedOn;
  } cases[] = {
      {{"rm /www/.a.old: OK"}, true, ""},
      // The link /www/.a.old led there: psftp removed its target.
      {{"rm /www/other/precious.txt: OK"}, false, "/www/other/precious.txt"},
      {{"rm /srv/www/.a.old: OK"}, false, "/srv/www/.a.old"},
      {{"rm /www/b.a.old: OK"}, false, "/www/b.a.old"},
      {{"rm /www/.a.old: no such file or directory"}, false, ""},
      {{"rm /www/.a.old: OK", "rm /www/.a.old: OK"}, false, ""},
      {{"Listing directory /www", "rm /www/.a.old: OK"}, false, ""},
      {{"rm x: OK"}, false, ""},
      {{}, false, ""},
  };
  for (const Case& c : cases) {
    TRemoveOperation remove(nullptr, "/www/.a.old", "/www/a.txt");
    for (const QString& line : c.lines) remove.Line(line);
    EXPECT_EQ(remove.Succeeded(), c.succeeded) << c.lines.join(" | ").toStdString();
    EXPECT_EQ(remove.ActedOn(), c.actedOn) << c.lines.join(" | ").toStdString();

    TMakeDirOperation make(nullptr, "/www/.a.old");
    for (QString line : c.lines) make.Line(line.replace("rm ", "mkdir "));
    EXPECT_EQ(make.Succeeded(), c.succeeded) << c.lines.join(" | ").toStdString();
    EXPECT_EQ(make.ActedOn(), c.actedOn) << c.lines.join(" | ").toStdString();
  }
  TRemoveOperation folder(nullptr, "/www/d", QString(), TRemoveOperation::TKind::Folder);
  folder.Line("rmdir /www/d: OK");
  EXPECT_TRUE(folder.Succeeded());
}

// psftp prints nothing when the bits were right already, and one line when
// it changed them; a refusal names the step that failed.
TEST(SwapOperations, ChmodCountsOnlyItsOwnChangeOrNone) {
  struct Case {
    QStringList lines;
    bool succeeded;
    QString actedOn;
  } cases[] = {
      {{}, true, ""},
      {{"/www/.a.new: 0644 -> 0755"}, true, ""},
      {{"/srv/www/.a.new: 0600 -> 0755"}, false, "/srv/www/.a.new"},
      {{"/www/target.txt: 0600 -> 0755"}, false, "/www/target.txt"},
      {{"/www/.a.new: 0644 -> 0644"}, false, ""},  // not the bits asked for
      {{"/www/.b.new: 0644 -> 0755"}, false, "/www/.b.new"},
      {{"/www/x.a.new: 0644 -> 0755"}, false, "/www/x.a.new"},
      {{"/www/.a.new: 0644 -> 0755", "/www/.a.new: 0644 -> 0755"}, false, ""},
      {{"/www/.a.new: 06x4 -> 0755"}, false, ""},
      {{"get attrs for /www/.a.new: no such file or directory"}, false, ""},
      {{"set attrs for /www/.a.new: permission denied"}, false, ""},
  };
  for (const Case& c : cases) {
    TChmodOperation chmod(nullptr, "/www/.a.new", 0755, "/www/a");
    for (const QString& line : c.lines) chmod.Line(line);
    EXPECT_EQ(chmod.Succeeded(), c.succeeded) << c.lines.join(" | ").toStdString();
    EXPECT_EQ(chmod.ActedOn(), c.actedOn) << c.lines.join(" | ").toStdString();
  }
  EXPECT_EQ(TChmodOperation(nullptr, "/www/[a].new", 04755, "").Command(),
            "chmod \"4755\" \"/www/\\[a\\].new\"");
  EXPECT_EQ(TChmodOperation::Octal(0600), "0600");
}

// What the check of this save listed decides between a swap and a write in
// place; anything it cannot tell keeps the file as "put" always wrote it.
TEST(SwapOperations, TheSwapIsChosenOnlyWhenItKeepsWhatTheFileIs) {
  using TWay = TSwapChoice::TWay;
  struct Case {
    QByteArray target;
    const char* line;  // the check's listing; empty for none
    QByteArray user;
    TWay way;
    int permissions;
    const char* why;  // a part of it
  } cases[] = {
      {"/www/a", "-rwxr-xr-x    1 tester   www              6 Dec 11 05:31 a", "tester", TWay::Swap,
       0755, ""},
      {"/www/a", "-rw-r-----    1 tester   www              6 Dec 11 05:31 a", "tester", TWay::Swap,
       0640, ""},
      {"/www/a", "", "tester", TWay::New, -1, ""},
      {"/www/a", "lrwxrwxrwx    1 tester   www              5 Dec 11 05:31 a", "tester",
       TWay::InPlace, -1, "symbolic link"},
      {"/www/a", "-rw-r--r--    2 tester   www              6 Dec 11 05:31 a", "tester",
       TWay::InPlace, -1, "2 hard links"},
      {"/www/a", "-rw-r--r--    1 nobody   www              2 Dec 11 05:31 a", "tester",
       TWay::InPlace, -1, "belongs to nobody"},
      {"/www/a", "-rw-r--r--    1 1000     1000             2 Dec 11 05:31 a", "tester",
       TWay::InPlace, -1, "as the number 1000"},
      {"/www/a", "-rw-r--r--    1 1000     1000             2 Dec 11 05:31 a", "1000", TWay::Swap,
       0644, ""},
      {"/www/a", "-rwxr-xr-x    1 tester   www              6 Dec 11 05:31 a", "", TWay::InPlace,
       -1, "owner cannot be told"},
      {"/www/a", "-rwxr-xr-x    1 tester   www              6 Dec 11 05:31 a", "other",
       TWay::InPlace, -1, "belongs to tester"},
      {"/www/a", "drwxr-xr-x    2 tester   www           4096 Dec 11 05:31 a", "tester",
       TWay::InPlace, -1, "folder"},
      {"/www/a", "prw-r--r--    1 tester   www              0 Dec 11 05:31 a", "tester",
       TWay::InPlace, -1, "not a regular file"},
      {"/www/a", "-rw-r--?--    1 tester   www              2 Dec 11 05:31 a", "tester",
       TWay::InPlace, -1, "does not show its mode"},
      {"/www/a", "odd-server-format 2024 a", "tester", TWay::InPlace, -1, "does not show its mode"},
      {"/www/a", "-r--r--r--    1 tester   www              2 Dec 11 05:31 a", "tester",
       TWay::InPlace, -1, "its owner may not write it"},
      {"a.txt", "-rw-r--r--    1 tester   www              2 Dec 11 05:31 a.txt", "tester",
       TWay::InPlace, -1, "folder is not known"},
      {"/www/" + QByteArray(240, 'x'), "", "tester", TWay::InPlace, -1, "too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SCOPED_TRACE(c.user.constData());
    TListingParser::TEntry entry;
    const bool listed = *c.line != 0;
    if (listed) {
      ASSERT_TRUE(TListingParser::ParseEntry(c.line, entry));
      entry.Group = TListingParser::GroupOf(c.line);
    }
    const TSwapChoice choice = TSwapChoice::For(c.target, listed ? &entry : nullptr, c.user);
    EXPECT_EQ(int(choice.Way()), int(c.way)) << choice.Why().toStdString();
    if (c.way == TWay::Swap) {
      EXPECT_EQ(choice.Permissions(), c.permissions);
    }
    EXPECT_TRUE(choice.Why().contains(c.why)) << choice.Why().toStdString();
  }
}
