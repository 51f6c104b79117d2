/*
 * Reads and writes a text file on a background worker and hands the outcome back through a
 * callback. Load reads an already opened descriptor whole and decodes it to UTF-8, noting the
 * format it found. Save writes UTF-8 bytes to a path in a given format. Both run through
 * TBackground::Run with Context and turn any thrown failure into a message, so Done receives
 * either the result or an error text instead of an exception.
 */
#include "remote/local/TextFileWorker.h"

#include <QFile>
#include <memory>
#include <unistd.h>

#include "core/Background.h"
#include "core/Exception.h"

namespace {

QByteArray ReadAll(int Fd, const QString& Path) {
  QFile file;
  // QFile does not own the descriptor until the open succeeds, so a failed open must close it
  // here. Once it is open, AutoCloseHandle closes it when file leaves scope.
  if (!file.open(Fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    close(Fd);
    throw Exception(QString("Unable to read %1: %2").arg(Path, file.errorString()));
  }
  QByteArray bytes = file.readAll();
  // readAll can return partial bytes after a read error, so the error state is checked separately.
  if (file.error() != QFileDevice::NoError)
    throw Exception(QString("Unable to read %1: %2").arg(Path, file.errorString()));
  return bytes;
}

}  // namespace

void TTextFileWorker::Load(int Fd, const QString& Path, QObject* Context,
                           std::function<void(TLoaded& Loaded)> Done) {
  // Shared so the worker lambda can fill it and the finishing lambda can read it; each lambda
  // keeps it alive.
  auto loaded = std::make_shared<TLoaded>();
  TBackground::Run(
      Context,
      [loaded, Fd, Path] {
        try {
          loaded->Utf8 = TTextFile::DecodeToUtf8(ReadAll(Fd, Path), loaded->Format);
        } catch (const Exception& e) {
          loaded->Error = e.Message();
        } catch (const std::exception& e) {
          loaded->Error = QString("Unable to read %1: %2").arg(Path, e.what());
        }
      },
      [loaded, Done = std::move(Done)] { Done(*loaded); });
}

void TTextFileWorker::Save(const QString& Path, QByteArray Utf8, const TTextFormat& Format,
                           QObject* Context, std::function<void(const QString& Error)> Done) {
  auto error = std::make_shared<QString>();
  TBackground::Run(
      Context,
      [error, Path, Utf8 = std::move(Utf8), Format] {
        try {
          TTextFile::SaveUtf8(Path, Utf8, Format);
        } catch (const Exception& e) {
          *error = e.Message();
        } catch (const std::exception& e) {
          *error = QString("Unable to write %1: %2").arg(Path, e.what());
        }
      },
      [error, Done = std::move(Done)] { Done(*error); });
}
