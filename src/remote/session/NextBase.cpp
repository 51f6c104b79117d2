#include "remote/session/NextBase.h"

#include <QFile>

#include "core/Background.h"

std::shared_ptr<TNextBase> TNextBase::Start(const QString& From, const QString& Base,
                                            QObject* Context) {
  std::shared_ptr<TNextBase> next(new TNextBase(Base));
  auto ok = std::make_shared<bool>(false);
  const QString pending = next->FPending;
  TBackground::Run(
      Context,
      [From, pending, ok] {
        QFile::remove(pending);
        // psftp gives a file it makes the mode of the local file it sends:
        // the backup made from this copy is the user's alone.
        *ok = QFile::copy(From, pending) &&
              QFile::setPermissions(pending, QFile::ReadOwner | QFile::WriteOwner);
        if (!*ok) QFile::remove(pending);
      },
      [next, ok] {
        next->FCopied = true;
        next->FCopyOk = *ok;
        next->Settle();
      });
  return next;
}

void TNextBase::Landed() {
  FLanded = true;
  QFile::remove(FBase);
  Settle();
}

void TNextBase::Failed() {
  FFailed = true;
  Settle();
}

void TNextBase::Settle() {
  if (!FCopied) return;
  if (FLanded && FCopyOk) {
    QFile::remove(FBase);
    if (!QFile::rename(FPending, FBase)) QFile::remove(FPending);
  } else if (FFailed || (FLanded && !FCopyOk)) {
    QFile::remove(FPending);
  }
}
