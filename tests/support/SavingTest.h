#pragma once

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "DriverSessionTest.h"
#include "WaitFor.h"

// A save of the first page, with the real psftp against the loopback
// server, and what it did: the commands that wrote, and the served file as
// the kernel sees it (lstat), never as a listing shows it.
class SavingTest : public DriverSessionTest {
 protected:
  static inline const QByteArray kTyped = "the new text\n";

  FakePage* Page() { return view.Page(0); }
  // Types kTyped over the page and saves it, answering questions from the
  // script, until psftp has nothing left to do.
  void Save() {
    Page()->Text = kTyped;
    Page()->SetSaved(false);
    editing.Save(view.ActivePage());
    ASSERT_TRUE(WaitFor([&] { return !driver.Busy() && !editing.Asking(); }, 30000))
        << view.DebugText.toStdString();
  }
  // The verbs and remote names of the commands that wrote, our random part
  // as R; a "put" without its local source, which varies.
  QStringList Writes() const {
    QStringList commands;
    for (const QString& line : view.DebugText.split("\r\n")) {
      QString command = line.mid(line.lastIndexOf('\n') + 1);
      command.replace(QRegularExpression("quillery-[0-9a-f]{12}"), "quillery-R");
      const QString verb = command.section(' ', 0, 0);
      if (verb == "put") command = "put " + command.section(' ', 2);
      if (verb == "put" || verb == "chmod" || verb == "mv" || verb == "rm") commands << command;
    }
    return commands;
  }
  // The commands of a save in place after a backup: File is "/www/NAME".
  static QStringList InPlaceWrites(const QString& File) {
    const int slash = File.lastIndexOf('/');
    const QString bak = File.left(slash + 1) + '.' + File.mid(slash + 1) + ".quillery-R.bak";
    return {QString("put \"%1\"").arg(bak), QString("put \"%1\"").arg(File),
            QString("rm \"%1\"").arg(bak)};
  }
  struct stat Lstat(const QString& RemotePath) const {
    struct stat info {};
    EXPECT_EQ(lstat(QFile::encodeName(server.Served(RemotePath)).constData(), &info), 0)
        << RemotePath.toStdString();
    return info;
  }
  void Chmod(const QString& RemotePath, mode_t Mode) const {
    ASSERT_EQ(chmod(QFile::encodeName(server.Served(RemotePath)).constData(), Mode), 0);
  }
  // Hidden names of ours left in Folder.
  QStringList Leftovers(const QString& Folder = "/www") const {
    return QDir(server.Served(Folder)).entryList({".*quillery-*"}, QDir::Files | QDir::Hidden);
  }
};
