// Renders the application icon's SVG into a square PNG of the given size, for the icon theme's
// fixed-size folders; run by the build, so the pictures always follow the drawing.
// Usage: quorvel_icon_png DRAWING.svg OUT.png SIZE
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <charconv>
#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DRAWING.svg OUT.png SIZE\n", argv[0]);
        return 2;
    }
    int size = 0;
    const char* sizeText = argv[3];
    const auto [end, error] = std::from_chars(sizeText, sizeText + std::strlen(sizeText), size);
    if (error != std::errc() || *end != '\0' || size < 1 || size > 4096) {
        std::fprintf(stderr, "%s: the size must be a whole number of pixels from 1 to 4096\n", argv[0]);
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "%s: %s is not a drawing that can be rendered\n", argv[0], argv[1]);
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
    }
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
