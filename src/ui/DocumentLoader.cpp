#include "ui/DocumentLoader.h"

#include <Qsci/qsciscintillabase.h>
#include <climits>

#include "ui/ScintillaLoader.h"

TDocumentLoader::TDocumentLoader(QsciScintillaBase* Edit, qsizetype Size, const QString& Path)
    : FPath(Path) {
  // No room is reserved here: Scintilla would clear it byte by byte, for the
  // text and again for its styles, on the window's thread. The text goes in
  // with one AddData instead, which sizes the document once, on the worker.
  const long options = Size > INT_MAX ? QsciScintillaBase::SC_DOCUMENTOPTION_TEXT_LARGE
                                      : QsciScintillaBase::SC_DOCUMENTOPTION_DEFAULT;
  FLoader = reinterpret_cast<ILoader*>(
      Edit->SendScintilla(QsciScintillaBase::SCI_CREATELOADER, 0UL, options));
  if (!FLoader)
    FError = QString("Unable to open %1: the editor could not make a document for it").arg(Path);
}

TDocumentLoader::~TDocumentLoader() {
  if (FLoader) FLoader->Release();
}

// In one piece: a document grown piece by piece is moved to larger room
// again and again, and a large file's text would be copied several times.
bool TDocumentLoader::Fill(QByteArray Text) {
  if (!FLoader) return false;
  const int status = Text.isEmpty() ? int(QsciScintillaBase::SC_STATUS_OK)
                                    : FLoader->AddData(Text.constData(), Text.size());
  if (status == QsciScintillaBase::SC_STATUS_OK) return true;
  FError = status == QsciScintillaBase::SC_STATUS_BADALLOC
               ? QString("Unable to open %1: there is not enough memory for it").arg(FPath)
               : QString("Unable to open %1: the editor could not take its text").arg(FPath);
  FLoader->Release();
  FLoader = nullptr;
  return false;
}

void* TDocumentLoader::Take() {
  if (!FLoader) return nullptr;
  void* document = FLoader->ConvertToDocument();
  FLoader = nullptr;
  return document;
}
