#include "ui/DocumentSettings.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

namespace {
using Sci = QsciScintillaBase;

// The settings that are one number, each read with the first message and
// set with the second: the code page first, as the rest is read in it, and
// read-only last.
constexpr std::pair<unsigned, unsigned> kNumbers[] = {
    {Sci::SCI_GETCODEPAGE, Sci::SCI_SETCODEPAGE},
    {Sci::SCI_GETLINEENDTYPESALLOWED, Sci::SCI_SETLINEENDTYPESALLOWED},
    {Sci::SCI_GETEOLMODE, Sci::SCI_SETEOLMODE},
    {Sci::SCI_GETTABWIDTH, Sci::SCI_SETTABWIDTH},
    {Sci::SCI_GETINDENT, Sci::SCI_SETINDENT},
    {Sci::SCI_GETUSETABS, Sci::SCI_SETUSETABS},
    {Sci::SCI_GETTABINDENTS, Sci::SCI_SETTABINDENTS},
    {Sci::SCI_GETBACKSPACEUNINDENTS, Sci::SCI_SETBACKSPACEUNINDENTS},
    {Sci::SCI_GETUNDOCOLLECTION, Sci::SCI_SETUNDOCOLLECTION},
    {Sci::SCI_GETREADONLY, Sci::SCI_SETREADONLY},
};

// QsciScintilla::setLexer sets these for every lexer, and a lexer of
// Scintilla's older kind names none of the properties it reads.
constexpr const char* kEditorProperties[] = {"fold", "fold.html"};

// Scintilla numbers keyword sets 0 to 8; QsciLexer from 1.
constexpr int kKeywordSets = 9;
}  // namespace

QByteArray TDocumentSettings::Text(QsciScintilla* Edit, unsigned Message, const char* Key) {
  const long length = Key ? Edit->SendScintilla(Message, Key, nullptr)
                          : Edit->SendScintilla(Message, 0UL, static_cast<void*>(nullptr));
  QByteArray text(length + 1, '\0');
  if (Key)
    Edit->SendScintilla(Message, Key, text.data());
  else
    Edit->SendScintilla(Message, 0UL, static_cast<void*>(text.data()));
  text.truncate(length);
  return text;
}

TDocumentSettings::TDocumentSettings(QsciScintilla* Edit) {
  for (const auto& [get, set] : kNumbers) FValues.emplace_back(set, Edit->SendScintilla(get));
  FWordChars = Text(Edit, Sci::SCI_GETWORDCHARS);
  FWhitespaceChars = Text(Edit, Sci::SCI_GETWHITESPACECHARS);
  FPunctuationChars = Text(Edit, Sci::SCI_GETPUNCTUATIONCHARS);
  FLineCharacterIndex = Edit->SendScintilla(Sci::SCI_GETLINECHARACTERINDEX);
  FLexerId = Edit->SendScintilla(Sci::SCI_GETLEXER);
  FLexerLanguage = Text(Edit, Sci::SCI_GETLEXERLANGUAGE);
  QByteArrayList names = Text(Edit, Sci::SCI_PROPERTYNAMES).split('\n');
  for (const char* name : kEditorProperties)
    if (!names.contains(name)) names << name;
  // A property never set reads as empty, and set empty it would no longer
  // have its default: an option of a number would be 0.
  for (const QByteArray& name : names) {
    if (name.isEmpty()) continue;
    const QByteArray value = Text(Edit, Sci::SCI_GETPROPERTY, name.constData());
    if (!value.isEmpty()) FProperties.emplace_back(name, value);
  }
}

void TDocumentSettings::Apply(QsciScintilla* Edit) const {
  for (const auto& [set, value] : FValues)
    Edit->SendScintilla(set, static_cast<unsigned long>(value));
  // Word characters first: setting them makes every other character
  // punctuation until the two other classes are given back.
  Edit->SendScintilla(Sci::SCI_SETWORDCHARS, 0UL, FWordChars.constData());
  Edit->SendScintilla(Sci::SCI_SETWHITESPACECHARS, 0UL, FWhitespaceChars.constData());
  Edit->SendScintilla(Sci::SCI_SETPUNCTUATIONCHARS, 0UL, FPunctuationChars.constData());
  if (FLineCharacterIndex != Sci::SC_LINECHARACTERINDEX_NONE)
    Edit->SendScintilla(Sci::SCI_ALLOCATELINECHARACTERINDEX,
                        static_cast<unsigned long>(FLineCharacterIndex));
  ApplyLexer(Edit);
}

// The keywords cannot be read back from Scintilla; the editor's QsciLexer
// still holds them. Its properties go to every editor it serves, which
// already hold the same values and so change nothing.
void TDocumentSettings::ApplyLexer(QsciScintilla* Edit) const {
  if (FLexerLanguage.isEmpty())
    Edit->SendScintilla(Sci::SCI_SETLEXER, static_cast<unsigned long>(FLexerId));
  else
    Edit->SendScintilla(Sci::SCI_SETLEXERLANGUAGE, 0UL, FLexerLanguage.constData());
  for (const auto& [name, value] : FProperties)
    Edit->SendScintilla(Sci::SCI_SETPROPERTY, name.constData(), value.constData());
  QsciLexer* lexer = Edit->lexer();
  if (!lexer) return;
  for (int set = 0; set < kKeywordSets; ++set) {
    const char* words = lexer->keywords(set + 1);
    Edit->SendScintilla(Sci::SCI_SETKEYWORDS, static_cast<unsigned long>(set), words ? words : "");
  }
  lexer->refreshProperties();
}
