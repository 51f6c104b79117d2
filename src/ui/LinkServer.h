#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

// A link given to a second start of Quillery goes to the one already
// running, which opens it; the second start then ends. They meet at a local
// socket of the user's own, in the user's runtime folder, so that no other
// user can hand links in or read them. A plain Unix socket: Qt's own would
// load Qt Network, and what it pulls in, at every start.
class TLinkServer : public QObject {
 public:
  using TReceived = std::function<void(const QString& Link)>;

  TLinkServer() = default;
  ~TLinkServer() override;

  // Takes links for Received from now on; false when another Quillery of
  // this user already does (or the socket cannot be made).
  bool Listen(TReceived Received);
  // Hands Link to the Quillery that listens; false when none takes it.
  static bool Send(const QString& Link, int TimeoutMs = 3000);
  // $XDG_RUNTIME_DIR/quillery-links (Qt's private runtime folder without it).
  static QString SocketName();

 private:
  // One second start, and what it has sent so far.
  struct TCaller {
    int Fd = -1;
    QByteArray Received;
    QSocketNotifier* Notifier = nullptr;
  };

  void Accept();
  void Read(TCaller* Caller);
  void Take(TCaller* Caller, qsizetype End);
  void Drop(TCaller* Caller);
  void StopListening();

  int FListener = -1;
  QString FPath;  // where FListener listens, removed with it
  QSocketNotifier* FNotifier = nullptr;
  std::vector<std::unique_ptr<TCaller>> FCallers;
  TReceived FReceived;
};
