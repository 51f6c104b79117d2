#pragma once

#include <QDateTime>
#include <QString>

// Sizes and times as a person reads them in a question: "4.1 KB",
// "today 09:15", "12 Mar 10:02", "3 Jan 2024".
namespace SizeText {
QString Bytes(qint64 Size);
// Now is the moment the words are read at.
QString When(const QDateTime& Time, const QDateTime& Now = QDateTime::currentDateTime());
}  // namespace SizeText
