// Draws each SVG picture given at each size given into NAME-SIZE.png in a
// folder, at build time, exactly as the icon engine would draw it (through
// the image reader's SVG plugin): the window's first paint then reads small
// PNGs instead of parsing and drawing every toolbar picture.
//
//   render_icons OUTPUT_FOLDER SIZES PICTURE.svg...    (SIZES: "16,32")
#include <QDir>
#include <QFileInfo>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() < 4) {
    std::fprintf(stderr, "usage: render_icons OUTPUT_FOLDER SIZES PICTURE.svg...\n");
    return 2;
  }
  const QDir output(arguments[1]);
  if (!output.mkpath(".")) {
    std::fprintf(stderr, "render_icons: cannot make %s\n", qPrintable(arguments[1]));
    return 1;
  }
  for (const QString& picture : arguments.mid(3)) {
    for (const QString& sizeText : arguments[2].split(',')) {
      const int size = sizeText.toInt();
      QImageReader reader(picture);
      reader.setScaledSize(QSize(size, size));
      const QImage image = reader.read();
      const QString target = output.filePath(
          QString("%1-%2.png").arg(QFileInfo(picture).completeBaseName()).arg(size));
      if (image.isNull() || size <= 0 || !image.save(target, "PNG")) {
        std::fprintf(stderr, "render_icons: cannot draw %s at %s into %s: %s\n",
                     qPrintable(picture), qPrintable(sizeText), qPrintable(target),
                     qPrintable(reader.errorString()));
        return 1;
      }
    }
  }
  return 0;
}
