#pragma once
// Unix-domain stream sockets at a path, for the user's own processes to meet
// at. Every descriptor returned is non-blocking and closed on exec; -1 means
// that there is none (close them with PipeIo::Close).
#include <QByteArray>
#include <QString>

namespace UnixSocket {

// Listens at Path, taking the place of whatever is there. The socket is made
// in a private folder beside Path and moved into place, so that it never
// stands at Path with more than its owner's permissions (rwx------).
int Listen(const QString& Path);

// Connects to whoever listens at Path, retrying while their queue is full,
// for up to TimeoutMs. -1 when nobody listens there.
int Connect(const QString& Path, int TimeoutMs);

// A caller waiting at Listener, or -1: none now (errno EAGAIN), or the
// listener failed (any other errno).
int Accept(int Listener);

// Sends all of Bytes, waiting up to TimeoutMs each time the socket is full.
// False when the other end has gone or does not take them in time.
bool SendAll(int Fd, const QByteArray& Bytes, int TimeoutMs);

// Reads up to and including the first newline, waiting up to TimeoutMs for
// each piece. Empty when the other end ends first, does not answer in time,
// or sends more than MaxLength bytes without one.
QByteArray ReadLine(int Fd, int TimeoutMs, qsizetype MaxLength);

}  // namespace UnixSocket
