#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class IPage;
struct TCutSave;
struct TRemoteCheck;

// What the connection driver reports about the files pages asked for; the
// editing controller listens, so the window never learns what a download or
// an upload means for a page.
class ITransferListener {
 public:
  virtual ~ITransferListener() = default;

  // The file Page asked for has arrived whole at LocalPath.
  virtual void FileDownloaded(IPage* Page, const QString& LocalPath,
                              const QByteArray& RemotePath) = 0;
  // A download into Page has ended, whole, failed or dropped; Page is never
  // null.
  virtual void DownloadEnded(IPage* Page) = 0;
  // The server has taken Page's own text, as it was at SentVersion
  // (IPage::TextVersion).
  virtual void FileUploaded(IPage* Page, quint64 SentVersion) = 0;
  // What a failed upload left of the file on the server.
  enum class TLeft {
    AsItWas,   // nothing written, or its earlier bytes put back in place
    Beside,    // a swap broke off: each text is whole, under some name
    MayBeCut,  // the file itself was being written: it may hold part of it
  };
  // An upload of Page's own text failed, or psftp ended before it was
  // answered.
  virtual void UploadFailed(IPage* Page, TLeft Left) = 0;
  // The check of Page's remote file that a save began is done; Page is
  // never null.
  virtual void RemoteChecked(IPage* Page, const TRemoteCheck& Check) = 0;
  // No backup could be made beside the file a save (of Page; null for an
  // upload) replaces: Text asks whether to write it without one. Answer
  // comes later, once the person has chosen; without anyone to ask, no.
  virtual void AskSaveWithoutBackup(IPage* Page, const QString& Text,
                                    std::function<void(bool Yes)> Answer) {
    Q_UNUSED(Page);
    Q_UNUSED(Text);
    Answer(false);
  }

  // A listing shown in Page (null: in no page) has a save of ours that did
  // not finish (TCutSave): the person is asked what becomes of it, and
  // their choice goes to TConnectionDriver::RepairCutSave. Without anyone
  // to ask, it stays as it is.
  virtual void AskAboutCutSave(IPage* Page, const TCutSave& Cut) {
    Q_UNUSED(Page);
    Q_UNUSED(Cut);
  }

  // Takes the reports while no controller listens: the pages' text is then
  // nobody's to update.
  static ITransferListener& Nobody() {
    static struct TNobody : ITransferListener {
      void FileDownloaded(IPage*, const QString&, const QByteArray&) override {}
      void DownloadEnded(IPage*) override {}
      void FileUploaded(IPage*, quint64) override {}
      void UploadFailed(IPage*, TLeft) override {}
      void RemoteChecked(IPage*, const TRemoteCheck&) override {}
    } nobody;
    return nobody;
  }
};
