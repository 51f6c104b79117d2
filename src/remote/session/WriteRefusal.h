#pragma once

#include <QString>

// Why a save must not write a file its listing shows, told before anything
// is sent. Quillery writes a file as it is and never changes its
// permissions to get it written. Only what the mode proves counts: the
// owner's bits are the owner's rights even under an access list, and with
// an access list the group bits are its mask, so a mode without a group or
// other write bit lets nobody but the owner write. A login of root may
// write anything, and an owner listed as a number may be the login; the
// server is left to decide for those, and for every other case.
class TWriteRefusal {
 public:
  // Permissions: the listed bits (07777), -1 when unknown; Owner: as
  // listed; Login: the user psftp logs in as. Empty when the save may go on.
  static QString For(const QString& Name, int Permissions, const QString& Owner,
                     const QString& Login);
  // A listing shows an owner as a number when the server has no name for
  // it (a chrooted sftp-server without the password file): it may be the
  // login's own.
  static bool OwnerIsNumber(const QString& Owner);
};
