// The server's host key: psftp's question about it, answered from what the
// user's OpenSSH trusts or refuses in ~/.ssh/known_hosts, or raised in the
// window. ssh-keygen reads that file on a worker thread, as it may be slow.
#include <memory>

#include "core/Background.h"
#include "core/ErrorReport.h"
#include "process/VirtualRedirector.h"
#include "remote/session/ConnectionLogin.h"
#include "remote/session/DriverView.h"
#include "remote/session/KnownHosts.h"

// psftp asks nothing about a key its own cache holds, so a key
// known_hosts revokes is looked for in that cache before psftp starts: a
// refusal does not depend on what psftp was once told.
void TConnectionLogin::StartUnlessRevoked(const QString& PsftpKey) {
  if (!TKnownHosts::RevokesAny()) return StartPsftp(PsftpKey);
  const int start = FStart;
  const QString host = QString::fromLocal8Bit(FCurrentHostName);
  const int port = FCurrentPort;
  auto result = std::make_shared<TKnownHosts::TResult>();
  TBackground::Run(
      &FLife, [result, host, port] { *result = TKnownHosts::CheckCached(host, port); },
      [this, start, result, host, PsftpKey] {
        // Cancelled, or another connect under way, meanwhile.
        if (start != FStart || FState.Stage() != TConnectionState::TStage::Starting) return;
        if (result->Verdict == TKnownHosts::TVerdict::Revoked) {
          const QString text = TKnownHosts::RevokedText(host, result->RevokedLine);
          FDriver.Debug("psftp's cache holds a revoked key: " + text);
          FState.Apply(TConnectionState::TEvent::StartFailed);
          FAttempt.PendingPassword.clear();
          FDriver.SetStatus("Not connected", 0);
          FDriver.View().Inform(text, QString());
          return;
        }
        ErrorReport::Guarded([&] { StartPsftp(PsftpKey); });
      });
}

// A host psftp has not met may be one the user's OpenSSH trusts already:
// its key is then taken as OpenSSH takes it, and a different key is the
// warning of a changed key, never a plain question. A key marked @revoked
// is refused outright, whether psftp meets it new or as a change, as ssh
// refuses it: no answer of the user's connects with it.
void TConnectionLogin::AskHostKey(THostKeyRequest Request) {
  if (Request.Kind != THostKeyRequest::hkNewKey && Request.Kind != THostKeyRequest::hkChangedKey)
    return FDriver.View().AskHostKey(Request);
  const int check = ++FHostKeyCheck;
  const QString host = QString::fromLocal8Bit(FCurrentHostName);
  const int port = FCurrentPort;
  auto result = std::make_shared<TKnownHosts::TResult>();
  TBackground::Run(
      &FLife,
      [result, host, port, Request] {
        *result = TKnownHosts::Check(host, port, Request.KeyType, Request.Fingerprint);
      },
      [this, check, result, Request] {
        // psftp has ended, or another psftp asks, meanwhile.
        if (check != FHostKeyCheck || FOpenQuestion != TOpenQuestion::HostKey) return;
        ErrorReport::Guarded([&] { DecideHostKey(Request, *result); });
      });
}

void TConnectionLogin::DecideHostKey(THostKeyRequest Request, const TKnownHosts::TResult& Known) {
  for (const QString& skipped : Known.Skipped) FDriver.Debug("~/.ssh/known_hosts: " + skipped);
  if (Known.Verdict == TKnownHosts::TVerdict::Revoked) {
    // Ended without an answer: psftp keeps nothing, and connects to nothing.
    FOpenQuestion = TOpenQuestion::None;
    return GiveUpLogin(TKnownHosts::RevokedText(QString::fromLocal8Bit(FCurrentHostName),
                                                Known.RevokedLine),
                       QString());
  }
  if (Request.Kind == THostKeyRequest::hkNewKey) {
    if (Known.Verdict == TKnownHosts::TVerdict::Matches) {
      FDriver.Debug("Host key matches ~/.ssh/known_hosts");
      return AnswerHostKey(THostKeyAnswer::Trust);
    }
    if (Known.Verdict == TKnownHosts::TVerdict::Differs) {
      FDriver.Debug("Host key differs from the one in ~/.ssh/known_hosts: " +
                    Known.KnownFingerprint);
      Request.Kind = THostKeyRequest::hkChangedKey;
      Request.KnownFingerprint = Known.KnownFingerprint;
    } else if (!Known.Why.isEmpty()) {
      FDriver.Debug("Host key not in ~/.ssh/known_hosts: " + Known.Why);
    }
  }
  FDriver.View().AskHostKey(Request);
}

void TConnectionLogin::AnswerHostKey(THostKeyAnswer Answer) {
  // psftp reads one line; on Linux it keeps a CR, so answers end with LF alone.
  // The weak-algorithm question knows only "y" (go on) and anything else (stop).
  QByteArray line;
  if (Answer == THostKeyAnswer::Trust)
    line = "y";
  else if (Answer == THostKeyAnswer::Once)
    line = FPendingQuestion == THostKeyRequest::hkWeakCrypto ? "y" : "n";
  if (!TakeOpenQuestion(TOpenQuestion::HostKey)) return;
  FDriver.Debug("Host key answer: " + (line.isEmpty() ? QString("(abandon)") : QString(line)));
  FRedirector.WriteRaw(line + "\n");
}
