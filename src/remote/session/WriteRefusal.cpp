/*
 * Tells, from a listed mode, owner and login, whether a save must be refused before anything is
 * sent, and words why; an unknown mode, a missing name or a root login is left to the server.
 */
#include "remote/session/WriteRefusal.h"

bool TWriteRefusal::OwnerIsNumber(const QString& Owner) {
  for (const QChar c : Owner)
    if (!c.isDigit()) return false;
  // Empty text passes the loop above, so it is ruled out here.
  return !Owner.isEmpty();
}

namespace {
QString Mode(int Permissions) { return QString("%1").arg(Permissions, 4, 8, QChar('0')); }
}  // namespace

QString TWriteRefusal::For(const QString& Name, int Permissions, const QString& Owner,
                           const QString& Login) {
  if (Permissions < 0 || Owner.isEmpty() || Login.isEmpty() || Login == "root") return QString();
  const bool nobodyMayWrite = (Permissions & 0222) == 0;
  const bool ownersAlone = (Permissions & 0022) == 0;
  if ((Owner == Login && (Permissions & 0200) == 0) || (Owner != Login && nobodyMayWrite))
    return QString(
               "%1 is read-only on the server (mode %2). Quillery does not change a file's "
               "permissions to save it.")
        .arg(Name, Mode(Permissions));
  // A numeric owner may be the login itself, so it goes to the server; with a named owner, e.g.
  // 0644 owned by alice with login bob, 0644 & 0022 is 0 and the save is refused.
  if (Owner != Login && ownersAlone && !OwnerIsNumber(Owner))
    return QString(
               "%1 belongs to %2 on the server (mode %3), so only %2 may write it, not %4. "
               "Quillery does not change a file's permissions to save it.")
        .arg(Name, Owner, Mode(Permissions), Login);
  return QString();
}
