#pragma once

#include <QString>

class TDir;
class TFile;
class TStatOperation;

// Why a command must not act on the entry the person chose. psftp makes the
// server's real path of every path it is given before it acts, patterns
// included: "rm", "mv", "rmdir" and "chmod" of a symbolic link reach the
// link's target, and psftp has no way to name the link itself. And psftp
// shows names without their control characters, so two entries can show
// one name, and a command on that name reaches whichever file truly has it.
// Each text is empty when the command may go on.
class TEntryRefusal {
 public:
  static QString Link(const QString& Name);
  static QString Namesake(const QString& Name);
  // What the listing shows of Entry in Dir (null: nothing is known).
  static QString Listed(const TDir* Dir, const TFile& Entry);
  // What a fresh listing of the one name (Stat, answered) shows now. A
  // name that is gone is refused too: there is nothing of it to act on.
  static QString Fresh(const TStatOperation& Stat, const QString& Name);
  // What the person should know when Name names a link, a folder, or two
  // files on the server, before it is replaced by a local file: the
  // refusal, or empty when Stat shows a single file or nothing.
  static QString Replacing(const TStatOperation& Stat, const QString& Name);
};
