#pragma once

#include <QByteArray>
#include <utility>
#include <vector>

class QsciScintilla;

// What Scintilla keeps with a document rather than with the editor that
// shows it: line ends, tabs and indentation, the code page, which
// characters make words, read-only, undo, and the lexer's language,
// keywords and properties. An editor given another document
// (SCI_SETDOCPOINTER) has the new document's defaults for all of it; these
// carry the old document's over. QsciScintilla::setLexer would give the
// lexer back too, but it clears and restyles the whole text, and a lexer
// left in place keeps QsciScintilla from knowing anything changed.
class TDocumentSettings {
 public:
  // Read from the document Edit shows.
  explicit TDocumentSettings(QsciScintilla* Edit);
  // Given to the document Edit shows now.
  void Apply(QsciScintilla* Edit) const;

 private:
  static QByteArray Text(QsciScintilla* Edit, unsigned Message, const char* Key = nullptr);
  void ApplyLexer(QsciScintilla* Edit) const;

  // Message numbers and values, set again in this order.
  std::vector<std::pair<unsigned, long>> FValues;
  QByteArray FWordChars;
  QByteArray FWhitespaceChars;
  QByteArray FPunctuationChars;
  long FLexerId = 0;
  QByteArray FLexerLanguage;
  // The lexer's properties and the ones QsciScintilla sets for it.
  std::vector<std::pair<QByteArray, QByteArray>> FProperties;
  long FLineCharacterIndex = 0;
};
