#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

class TDir;

// A save that did not finish, as a folder's listing shows it: a hidden copy
// beside a file, under a name only Quillery makes (".NAME.quillery-R.bak"
// of a save written in place, ".NAME.quillery-R.old" of a swap). A save that
// ends removes its copy, so one that is still there was cut: Quillery was
// killed, the connection dropped, or the copy could not be removed or put
// back. The person decides what becomes of it; nothing is done unasked.
struct TCutSave {
  enum class TKind {
    Backup,   // the file's bytes before a write in place, which may be cut
    Earlier,  // the file itself, moved aside by a swap that never put the new copy in
  };
  // The answers, by their place in Answers().
  enum class TAnswer { PutBack, Keep, Open };

  TKind Kind = TKind::Backup;
  QByteArray Target;    // the file's whole path
  QByteArray Leftover;  // the hidden copy's whole path
  bool TargetListed = false;
  qint64 TargetBytes = -1;    // as listed; -1 when unknown
  qint64 LeftoverBytes = -1;  // as listed; -1 when unknown
  // The journal of the save that left it (TSaveJournal), which proves the
  // backup whole; empty when this computer has none.
  QString Journal;
  // The journal shows that the file has been written since the save was
  // cut (it holds more than that save or its backup ever did): the earlier
  // text is offered to be seen, never put back over somebody's newer one.
  bool MovedOn = false;

  // The cut saves in Dir, whose listing shows Dir's own path as its name. A
  // backup counts always; a swap's earlier text only when the file is not
  // there, as a swap that renamed the new copy in has saved it.
  static std::vector<TCutSave> In(const TDir& Dir);
  // The copy's name is ours: a dot, the file's name, our marker, twelve hex
  // digits and the kind. Empty when Name is not one; else the file's name.
  static QString TargetName(const QString& Name, TKind& Kind);

  QString Question() const;
  QStringList Answers() const;
  TAnswer AnswerAt(int Index) const;
};
