// Build-time tool: writes the program's icon at the small sizes window managers and desktops use,
// scaled down from its large picture.
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>

// tintora-make-icons SOURCE.png FOLDER SIZE...: writes FOLDER/tintora-SIZE.png for each SIZE.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: tintora-make-icons SOURCE.png FOLDER SIZE...\n", stderr);
        return 2;
    }
    const QImage source(QString::fromLocal8Bit(argv[1]));
    if (source.isNull()) {
        std::fprintf(stderr, "tintora-make-icons: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 1 || size > source.width() || size > source.height()) {
            std::fprintf(stderr, "tintora-make-icons: no icon of size '%s'\n", argv[i]);
            return 1;
        }
        // Smooth scaling averages the source pixels each icon pixel covers, with the alpha
        // premultiplied, so edges neither alias nor darken.
        const QImage icon =
            source.convertToFormat(QImage::Format_ARGB32)
                .scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QString name = QStringLiteral("%1/tintora-%2.png").arg(folder).arg(size);
        if (!icon.save(name, "PNG")) {
            std::fprintf(stderr, "tintora-make-icons: cannot write %s\n", qPrintable(name));
            return 1;
        }
    }
    return 0;
}
