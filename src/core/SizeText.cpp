#include "core/SizeText.h"

#include <QLocale>

namespace SizeText {

// One decimal below 10 of a unit and none above ("4.2 GB", "300 MB"), as
// file managers show sizes; a unit is 1024 of the one before.
QString Bytes(qint64 Size) {
  if (Size < 1024) return Size == 1 ? QString("1 byte") : QString("%1 bytes").arg(Size);
  static const char* const kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  double value = double(Size) / 1024;
  int unit = 0;
  while (value >= 1024 && unit < 5) {
    value /= 1024;
    ++unit;
  }
  return QString("%1 %2").arg(value, 0, 'f', value < 10 ? 1 : 0).arg(kUnits[unit]);
}

QString When(const QDateTime& Time, const QDateTime& Now) {
  const QLocale english = QLocale::c();
  const QDateTime local = Time.toLocalTime();
  const QDate today = Now.toLocalTime().date();
  if (local.date() == today) return "today " + english.toString(local, "HH:mm");
  // Older than half a year, the year tells more than the time of day, as
  // in "ls -l".
  if (local.date() > today.addMonths(-6) && local.date() <= today)
    return english.toString(local, "d MMM HH:mm");
  return english.toString(local, "d MMM yyyy");
}

}  // namespace SizeText
