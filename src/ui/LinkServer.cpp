#include "ui/LinkServer.h"

#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <sys/socket.h>

#include "process/PipeIo.h"
#include "process/UnixSocket.h"

namespace {
// A link is one line; anything longer is no link of ours.
constexpr qsizetype kLongestLink = 64 * 1024;
const QByteArray kTaken = "taken\n";
}  // namespace

QString TLinkServer::SocketName() {
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + "/quillery-links";
}

bool TLinkServer::Send(const QString& Link, int TimeoutMs) {
  int socket = UnixSocket::Connect(SocketName(), TimeoutMs);
  if (socket < 0) return false;
  // The answer says the running Quillery has the link; without it this
  // start opens the link itself.
  const bool taken = UnixSocket::SendAll(socket, Link.toUtf8() + '\n', TimeoutMs) &&
                     UnixSocket::ReadLine(socket, TimeoutMs, kLongestLink) == kTaken;
  PipeIo::Close(socket);
  return taken;
}

TLinkServer::~TLinkServer() {
  while (!FCallers.empty()) Drop(FCallers.back().get());
  StopListening();
}

bool TLinkServer::Listen(TReceived Received) {
  FReceived = std::move(Received);
  const QString name = SocketName();
  // Asked first: listening would replace the socket of a Quillery that
  // runs. One nobody answers is left over from a Quillery that ended
  // without closing it.
  int probe = UnixSocket::Connect(name, 1000);
  if (probe >= 0) {
    PipeIo::Close(probe);
    return false;
  }
  QFile::remove(name);
  FListener = UnixSocket::Listen(name);
  if (FListener < 0) return false;
  FPath = name;
  FNotifier = new QSocketNotifier(FListener, QSocketNotifier::Read, this);
  connect(FNotifier, &QSocketNotifier::activated, this, [this] { Accept(); });
  return true;
}

void TLinkServer::Accept() {
  for (;;) {
    const int fd = UnixSocket::Accept(FListener);
    if (fd < 0) {
      // Nothing more waits; any other failure would wake this again and
      // again, so the socket goes, as it does when Quillery ends.
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED) StopListening();
      return;
    }
    auto caller = std::make_unique<TCaller>();
    caller->Fd = fd;
    caller->Notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(caller->Notifier, &QSocketNotifier::activated, this,
            [this, raw = caller.get()] { Read(raw); });
    FCallers.push_back(std::move(caller));
  }
}

void TLinkServer::Read(TCaller* Caller) {
  char buffer[4096];
  bool ended = false;
  while (!ended && Caller->Received.size() <= kLongestLink) {
    qsizetype got = 0;
    const PipeIo::TReadResult result = PipeIo::ReadSome(Caller->Fd, buffer, sizeof buffer, got);
    if (result == PipeIo::TReadResult::Empty) break;
    ended = result == PipeIo::TReadResult::Ended;
    Caller->Received.append(buffer, got);
  }
  // A line sent just before the caller went is still its link.
  const qsizetype end = Caller->Received.indexOf('\n');
  if (end >= 0)
    Take(Caller, end);
  else if (ended || Caller->Received.size() > kLongestLink)
    Drop(Caller);
}

void TLinkServer::Take(TCaller* Caller, qsizetype End) {
  const QString link = QString::fromUtf8(Caller->Received.left(End));
  UnixSocket::SendAll(Caller->Fd, kTaken, 0);
  Drop(Caller);
  // Opened after this event: opening may ask questions, which must not run
  // inside the socket's signal.
  QTimer::singleShot(0, this, [this, link] {
    if (FReceived) FReceived(link);
  });
}

void TLinkServer::Drop(TCaller* Caller) {
  // Disabled before the descriptor closes, and deleted later: this may run
  // inside the notifier's own signal.
  Caller->Notifier->setEnabled(false);
  Caller->Notifier->deleteLater();
  PipeIo::Close(Caller->Fd);
  FCallers.erase(std::find_if(FCallers.begin(), FCallers.end(),
                              [Caller](const auto& Held) { return Held.get() == Caller; }));
}

void TLinkServer::StopListening() {
  if (FListener < 0) return;
  FNotifier->setEnabled(false);
  FNotifier->deleteLater();
  FNotifier = nullptr;
  PipeIo::Close(FListener);
  QFile::remove(FPath);
}
