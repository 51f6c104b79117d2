#include "remote/local/CopyPlace.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/Exception.h"
#include "remote/local/TempFolder.h"

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifndef Q_OS_WIN
namespace {

QString Why() { return QString::fromLocal8Bit(strerror(errno)); }

// The errors that mean a folder takes no new file, rather than that
// something went wrong in it.
bool RefusesNewFiles(int Error) { return Error == EACCES || Error == EPERM || Error == EROFS; }

class TFd {
 public:
  explicit TFd(int Fd) : FFd(Fd) {}
  ~TFd() {
    if (FFd >= 0) ::close(FFd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return FFd; }
  // Closing reports a write the file system had deferred (NFS does).
  bool Close() {
    const int fd = FFd;
    FFd = -1;
    return ::close(fd) == 0;
  }

 private:
  int FFd;
};

// Copies all of From into the open file To; false with errno on failure.
bool CopyInto(int From, int To) {
  static constexpr size_t kChunk = 1024 * 1024;
  QByteArray buffer(int(kChunk), Qt::Uninitialized);
  for (;;) {
    const ssize_t got = ::read(From, buffer.data(), kChunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return ::fsync(To) == 0 || errno == EINVAL;  // some mounts sync nothing
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(To, buffer.constData() + done, size_t(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return false;
      done += put;
    }
  }
}

}  // namespace
#endif

bool RenameDownload(const QString& From, const QString& To) {
#ifdef Q_OS_WIN
  ReplaceFile(From, To);
  return true;
#else
  // rename() replaces a link at To, never what it points to.
  if (std::rename(QFile::encodeName(From).constData(), QFile::encodeName(To).constData()) == 0)
    return true;
  if (errno == EXDEV || RefusesNewFiles(errno)) return false;
  const QString why = Why();
  QFile::remove(From);
  throw Exception(QString("Unable to move the download to %1: %2").arg(To, why));
#endif
}

TPlaced CopyDownload(const QString& From, const QString& To) {
#ifdef Q_OS_WIN
  ReplaceFile(From, To);
  return TPlaced::Renamed;
#else
  const QByteArray from = QFile::encodeName(From);
  const QByteArray to = QFile::encodeName(To);
  const auto fail = [&From](const QString& Text) {
    QFile::remove(From);
    throw Exception(Text);
  };
  TFd source(::open(from.constData(), O_RDONLY | O_CLOEXEC));
  if (source.Get() < 0) fail(QString("Unable to read the download: %1").arg(Why()));
  // The new file is made by this process, with O_EXCL, under a name no one
  // else chose: a link planted in a shared folder cannot redirect it.
  const QFileInfo target(To);
  QByteArray name =
      QFile::encodeName(target.absolutePath() + "/." + target.fileName() + ".quillery-XXXXXX");
  const int made = ::mkostemp(name.data(), O_CLOEXEC);
  if (made >= 0) {
    TFd copy(made);
    // The copy gets the mode an existing file had, else the download's.
    struct stat st;
    if (::lstat(to.constData(), &st) == 0 && S_ISREG(st.st_mode))
      ::fchmod(copy.Get(), st.st_mode & 07777);
    else if (::fstat(source.Get(), &st) == 0)
      ::fchmod(copy.Get(), st.st_mode & 0777);
    if (!CopyInto(source.Get(), copy.Get()) || !copy.Close() ||
        std::rename(name.constData(), to.constData()) != 0) {
      const QString why = Why();
      ::unlink(name.constData());
      fail(QString("Unable to write %1: %2").arg(To, why));
    }
    QFile::remove(From);
    return TPlaced::Renamed;
  }
  if (!RefusesNewFiles(errno))
    fail(QString("Unable to write in the folder of %1: %2").arg(To, Why()));
  // O_NOFOLLOW: the file itself is overwritten, never what a link there
  // points to.
  TFd direct(::open(to.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (direct.Get() < 0) fail(QString("Unable to write %1: %2").arg(To, Why()));
  if (::ftruncate(direct.Get(), 0) != 0 || !CopyInto(source.Get(), direct.Get()) || !direct.Close())
    fail(QString("Unable to write %1, which may now be incomplete: %2").arg(To, Why()));
  QFile::remove(From);
  return TPlaced::InPlace;
#endif
}
