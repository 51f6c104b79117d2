#pragma once

#include "remote/operations/PsftpOperation.h"

// "mkdir PATH", a full path. psftp takes mkdir's argument as it is, not as
// a pattern, but makes the server's real path of it first. It answers
// "mkdir REAL: OK" on success and "mkdir REAL: REASON" on failure
// ("failure" when the name is taken: OpenSSH's mkdir never reuses an
// existing name). A dangling link's real path, on servers that resolve one,
// is its target: only "OK" after exactly PATH counts, once.
class TMakeDirOperation : public TPsftpOperation {
 public:
  TMakeDirOperation(IPage* Page, const QByteArray& Path);
  QByteArray Command() const override;
  void Line(const QString& Text) override;
  bool Succeeded() const override { return FMade && !Failed(); }
  const QByteArray& Path() const { return FPath; }

 private:
  QByteArray FPath;
  bool FMade = false;
};
