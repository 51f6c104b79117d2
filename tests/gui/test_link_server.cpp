// The socket a running Quillery takes links at: only its owner may use it, a
// left-over one is replaced, and a link arrives whole however its caller
// sends it, while callers that send no link are let go.
#include <QDir>
#include <QFileInfo>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "TempHome.h"
#include "WaitFor.h"
#include "process/PipeIo.h"
#include "process/UnixSocket.h"
#include "ui/LinkServer.h"

namespace {

// Send run beside this thread's event loop, which the server needs.
bool SendWhileServing(const QString& Link, int TimeoutMs = 3000) {
  auto sent = std::async(std::launch::async,
                         [Link, TimeoutMs] { return TLinkServer::Send(Link, TimeoutMs); });
  EXPECT_TRUE(
      WaitFor([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  return sent.get();
}

// What a caller that has sent Pieces, with a pause between them, is
// answered. With CloseAfter its end follows the last piece at once, so that
// both wait together when the server reads.
QByteArray Answer(const QList<QByteArray>& Pieces, bool CloseAfter = false) {
  auto answered = std::async(std::launch::async, [Pieces, CloseAfter] {
    int fd = UnixSocket::Connect(TLinkServer::SocketName(), 3000);
    if (fd < 0) return QByteArray("no connection");
    for (const QByteArray& piece : Pieces) {
      if (&piece != &Pieces.front()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      UnixSocket::SendAll(fd, piece, 3000);
    }
    if (CloseAfter) shutdown(fd, SHUT_WR);
    const QByteArray answer = UnixSocket::ReadLine(fd, 3000, 1024);
    PipeIo::Close(fd);
    return answer;
  });
  EXPECT_TRUE(WaitFor(
      [&] { return answered.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  return answered.get();
}

TEST(LinkServer, TheSocketIsTheOwnersAloneAndGoesWithTheServer) {
  TempHome home;
  const QString path = TLinkServer::SocketName();
  EXPECT_EQ(path, home.RuntimeDir() + "/quillery-links");
  {
    TLinkServer links;
    ASSERT_TRUE(links.Listen(nullptr));
    struct stat status = {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    EXPECT_EQ(status.st_uid, getuid());
    // Nothing made on the way stays beside it.
    EXPECT_EQ(QDir(home.RuntimeDir())
                  .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"quillery-links"});
  }
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_FALSE(SendWhileServing("sftp://h/a"));
}

TEST(LinkServer, ASocketLeftOverFromAnEndedQuilleryIsReplaced) {
  TempHome home;
  // Bound and closed without being removed, as after a crash.
  const QByteArray path = QFile::encodeName(TLinkServer::SocketName());
  const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  memcpy(address.sun_path, path.constData(), size_t(path.size()));
  ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(stale);
  ASSERT_TRUE(QFileInfo::exists(TLinkServer::SocketName()));
  EXPECT_FALSE(SendWhileServing("sftp://h/a"));  // nobody answers there

  QStringList received;
  TLinkServer links;
  ASSERT_TRUE(links.Listen([&](const QString& Link) { received << Link; }));
  EXPECT_TRUE(SendWhileServing("sftp://h/a"));
  EXPECT_TRUE(WaitFor([&] { return received == QStringList{"sftp://h/a"}; }));

  // A second server refuses, and leaves the first one taking links.
  TLinkServer second;
  EXPECT_FALSE(second.Listen([&](const QString&) { received << "wrong server"; }));
  EXPECT_TRUE(SendWhileServing("sftp://h/b"));
  EXPECT_TRUE(WaitFor([&] { return received.size() == 2; }));
  EXPECT_EQ(received, (QStringList{"sftp://h/a", "sftp://h/b"}));
}

TEST(LinkServer, ALinkArrivesWholeHoweverItIsSent) {
  TempHome home;
  QStringList received;
  TLinkServer links;
  ASSERT_TRUE(links.Listen([&](const QString& Link) { received << Link; }));
  const QByteArray accented = QString("sftp://h/\u00e4 \u00f6/\u20ac.txt").toUtf8();
  const QByteArray longest(60 * 1024, 'x');
  struct TCase {
    const char* What;
    QList<QByteArray> Pieces;
    bool CloseAfter;
    QString Link;
  } cases[] = {
      {"in one piece", {"sftp://h/one\n"}, false, "sftp://h/one"},
      {"in pieces, split inside a character",
       {accented.left(11), accented.mid(11, 1), accented.mid(12) + "\n"},
       false,
       QString::fromUtf8(accented)},
      {"and the caller's end at once", {"sftp://h/closed\n"}, true, "sftp://h/closed"},
      {"with more after its line", {"sftp://h/first\nsftp://h/second\n"}, false, "sftp://h/first"},
      {"at nearly the greatest length", {longest + "\n"}, false, QString(longest)},
  };
  for (const TCase& test : cases) {
    received.clear();
    EXPECT_EQ(Answer(test.Pieces, test.CloseAfter), "taken\n") << test.What;
    EXPECT_TRUE(WaitFor([&] { return !received.isEmpty(); })) << test.What;
    EXPECT_EQ(received, QStringList{test.Link}) << test.What;
  }
}

TEST(LinkServer, CallersThatSendNoLinkAreLetGo) {
  TempHome home;
  QStringList received;
  TLinkServer links;
  ASSERT_TRUE(links.Listen([&](const QString& Link) { received << Link; }));
  // Ended before a whole line, and too long to be a link: no answer.
  EXPECT_EQ(Answer({"sftp://h/unfinished"}, true), "");
  EXPECT_EQ(Answer({QByteArray(70 * 1024, 'x')}), "");
  // One that says nothing does not hold up the next.
  const int silent = UnixSocket::Connect(TLinkServer::SocketName(), 1000);
  ASSERT_GE(silent, 0);
  EXPECT_TRUE(SendWhileServing("sftp://h/after"));
  EXPECT_TRUE(WaitFor([&] { return !received.isEmpty(); }));
  EXPECT_EQ(received, QStringList{"sftp://h/after"});
  close(silent);
}

// A Quillery that hangs takes the call but never answers: the second start
// gives up and opens the link itself.
TEST(LinkServer, ASendNobodyAnswersFails) {
  TempHome home;
  int hung = UnixSocket::Listen(TLinkServer::SocketName());
  ASSERT_GE(hung, 0);
  EXPECT_FALSE(TLinkServer::Send("sftp://h/a", 200));
  PipeIo::Close(hung);
}

}  // namespace
