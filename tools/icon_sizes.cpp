// Writes the program icon in the sizes desktops look for, as
// OUT/hicolor/<N>x<N>/apps/floravin.png, scaled from the carried 128 x 128 picture.
//   floravin_icon_sizes SOURCE.png OUT
#include <QDir>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: floravin_icon_sizes SOURCE.png OUT\n");
    return 2;
  }
  const QImage source(QString::fromLocal8Bit(argv[1]));
  if (source.isNull()) {
    std::fprintf(stderr, "floravin_icon_sizes: cannot read %s\n", argv[1]);
    return 1;
  }
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString folder =
        QStringLiteral("%1/hicolor/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
    const QImage scaled =
        size == source.width()
            ? source
            : source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!QDir().mkpath(folder) || !scaled.save(folder + QStringLiteral("/floravin.png"), "PNG")) {
      std::fprintf(stderr, "floravin_icon_sizes: cannot write %s\n", qPrintable(folder));
      return 1;
    }
  }
  return 0;
}
