#include "toolkit/artwork.h"

#include "toolkit/theme_colors.h"

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>

namespace {

const QColor kArtworkNavy(0x1f, 0x3b, 0x5c); // the drawings' own colour for the name

} // namespace

QString artworkPath(const QString& name)
{
    return QStringLiteral(":/images/%1.svg").arg(name);
}

QPixmap artworkPixmap(const QString& name, const QSize& size, qreal devicePixelRatio, const QColor& ink)
{
    QFile file(artworkPath(name));
    QByteArray drawing = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (ink.isValid())
        drawing.replace("currentColor", ink.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(drawing);
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    if (!renderer.isValid())
        return pixmap;
    QSizeF drawn = renderer.viewBoxF().size();
    drawn.scale(QSizeF(size), Qt::KeepAspectRatio);
    const QRectF target(QPointF((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2), drawn);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, target);
    return pixmap;
}

void showArtwork(QLabel* label, const QString& name, const QSize& size)
{
    QWidget* window = label->window();
    const QPointer<QLabel> target(label);
    followPalette(window, [window, target, name, size] {
        if (!target)
            return;
        const QPalette& colours = window->palette();
        const QColor ink =
            readableAccent(kArtworkNavy, colours.color(QPalette::Window), colours.color(QPalette::WindowText));
        target->setPixmap(artworkPixmap(name, size, target->devicePixelRatioF(), ink));
    });
    label->setMinimumSize(size);
}

QSize artworkSize(const QString& name, int width)
{
    QSvgRenderer renderer(artworkPath(name));
    const QSizeF box = renderer.viewBoxF().size();
    if (!renderer.isValid() || box.width() <= 0)
        return QSize(width, width);
    return QSize(width, qRound(width * box.height() / box.width()));
}

QIcon artworkIcon(const QString& name)
{
    return QIcon(artworkPath(name));
}
