/*
 * Wraps Unix stream sockets for a local link: Listen makes a listening socket at a path, Connect
 * dials it until a deadline, Accept takes callers, and SendAll and ReadLine move bytes under
 * timeouts. Every socket is non-blocking and close-on-exec, so sending and reading go through Wait
 * whenever the kernel has no room or no data. Listen binds inside a fresh folder and then renames
 * the socket into place, so Path appears only once the socket already listens.
 */
#include "process/UnixSocket.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "process/PipeIo.h"

namespace UnixSocket {
namespace {
bool MakeAddress(const QByteArray& Path, sockaddr_un& Address) {
  Address = {};
  Address.sun_family = AF_UNIX;
  // sun_path must keep a terminating zero after Path, hence the strict >= test; zeroing Address
  // first supplies that zero.
  if (Path.isEmpty() || size_t(Path.size()) >= sizeof(Address.sun_path)) return false;
  memcpy(Address.sun_path, Path.constData(), size_t(Path.size()));
  return true;
}

int NewSocket() {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && !PipeIo::SetNonBlocking(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

// Waits for Events on Fd; true when they came (or the socket failed, which
// the next call reports).
bool Wait(int Fd, short Events, int TimeoutMs) {
  const QDeadlineTimer deadline(TimeoutMs);
  for (;;) {
    pollfd polled = {Fd, Events, 0};
    // A TimeoutMs of -1 gives a remainingTime of -1, which poll takes as waiting forever; after
    // EINTR, poll resumes with only the time left.
    const int result = poll(&polled, 1, int(deadline.remainingTime()));
    if (result > 0) return true;
    if (result == 0 || errno != EINTR) return false;
  }
}

// Binds and listens at Path itself, closing the socket on failure.
int BindAt(const QByteArray& Path) {
  sockaddr_un address;
  if (!MakeAddress(Path, address)) return -1;
  int fd = NewSocket();
  if (fd < 0) return -1;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd, 50) != 0)
    PipeIo::Close(fd);
  return fd;
}
}  // namespace

int Listen(const QString& Path) {
  const QByteArray target = QFile::encodeName(Path);
  QByteArray folder = QFile::encodeName(QFileInfo(Path).absolutePath()) + "/XXXXXX";
  // mkdtemp replaces the six X's in place and creates the folder for its owner only.
  if (!mkdtemp(folder.data())) return -1;
  const QByteArray made = folder + "/s";
  int fd = BindAt(made);
  if (fd >= 0 &&
      (chmod(made.constData(), S_IRWXU) != 0 || rename(made.constData(), target.constData()) != 0))
    PipeIo::Close(fd);
  // The socket file is removed only when it never reached Path; the folder, then empty, is removed
  // in every case.
  if (fd < 0) unlink(made.constData());
  rmdir(folder.constData());
  return fd;
}

int Connect(const QString& Path, int TimeoutMs) {
  sockaddr_un address;
  if (!MakeAddress(QFile::encodeName(Path), address)) return -1;
  const QDeadlineTimer deadline(TimeoutMs);
  for (;;) {
    int fd = NewSocket();
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    const int error = errno;
    PipeIo::Close(fd);
    // A listener whose queue is full may yet take the call.
    if ((error != EAGAIN && error != EINTR) || deadline.hasExpired()) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

int Accept(int Listener) {
  for (;;) {
    const int fd = accept(Listener, nullptr, nullptr);
    if (fd < 0 && errno == EINTR) continue;
    if (fd < 0) return -1;
    // The new descriptor does not take the listener's flags, so close-on-exec and non-blocking are
    // set here.
    if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0 || !PipeIo::SetNonBlocking(fd)) {
      close(fd);
      errno = EAGAIN;  // this caller is lost; the listener is fine
      return -1;
    }
    return fd;
  }
}

bool SendAll(int Fd, const QByteArray& Bytes, int TimeoutMs) {
  qsizetype sent = 0;
  while (sent < Bytes.size()) {
    // MSG_NOSIGNAL turns a vanished peer into an EPIPE error instead of a SIGPIPE.
    const ssize_t now =
        send(Fd, Bytes.constData() + sent, size_t(Bytes.size() - sent), MSG_NOSIGNAL);
    if (now > 0) {
      sent += now;
    } else if (now < 0 && errno == EINTR) {
      continue;
    } else if (now < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Each wait gets the whole TimeoutMs again, so the timeout bounds one stall, not the whole
      // send.
      if (!Wait(Fd, POLLOUT, TimeoutMs)) return false;
    } else {
      return false;
    }
  }
  return true;
}

QByteArray ReadLine(int Fd, int TimeoutMs, qsizetype MaxLength) {
  QByteArray line;
  char buffer[512];
  for (;;) {
    qsizetype got = 0;
    switch (PipeIo::ReadSome(Fd, buffer, sizeof buffer, got)) {
      case PipeIo::TReadResult::Read: {
        line.append(buffer, got);
        const qsizetype end = line.indexOf('\n');
        // The line is kept through its first newline: a read of "ok\nmore" returns "ok\n" and does
        // not keep "more".
        if (end >= 0) return line.left(end + 1);
        // An empty result stands for every failure: too long without a newline, timed out, ended
        // or failed.
        if (line.size() > MaxLength) return {};
        break;
      }
      case PipeIo::TReadResult::Empty:
        if (!Wait(Fd, POLLIN, TimeoutMs)) return {};
        break;
      case PipeIo::TReadResult::Ended:
        return {};
    }
  }
}

}  // namespace UnixSocket
