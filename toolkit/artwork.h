#pragma once
// The program's artwork: SVG drawings compiled in as ":/images/<name>.svg" (video, disk, audio,
// resolution, split, normalize, adremove, program). They are drawn at the size they are shown and
// at the screen's pixel ratio, so they stay crisp at any scale.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

class QLabel;

// ":/images/<name>.svg"
QString artworkPath(const QString& name);

// The drawing rendered into a pixmap of the given logical size (its aspect ratio kept, centred on a
// transparent background) at the given device pixel ratio. Parts drawn in "currentColor" (the
// wordmark's name, which stands on the window's background) take the ink colour when one is given.
QPixmap artworkPixmap(const QString& name, const QSize& size, qreal devicePixelRatio = 1.0,
                      const QColor& ink = QColor());

// The drawing's natural size (its view box) scaled to the given width.
QSize artworkSize(const QString& name, int width);

// Shows the drawing in the label at the given logical size and the label's pixel ratio, its
// "currentColor" parts in the drawings' navy where that reads on the window's background and in the
// window's text colour where it would not; drawn again when the palette changes.
void showArtwork(QLabel* label, const QString& name, const QSize& size);

// An icon that renders the drawing at whatever size it is asked for.
QIcon artworkIcon(const QString& name);
