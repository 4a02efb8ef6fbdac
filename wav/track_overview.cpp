#include "wav/track_overview.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFrameWidth = 1;       // pixels of the border
constexpr int kPreferredHeight = 96; // pixels
constexpr int kLeastHeight = 48;
constexpr double kHeadroom = 1.04; // room above full scale, so that its line stays inside
constexpr int kFillAlpha = 210;    // the track over the background, out of 255
constexpr int kLineAlpha = 150;

} // namespace

TrackOverview::TrackOverview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Overview"));
    setToolTip(QStringLiteral("The whole track: the loudest samples of each stretch, the full-scale lines and, dashed, "
                              "the level chosen in Normalize to"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TrackOverview::setColumns(std::vector<OverviewColumn> columns)
{
    m_columns = std::move(columns);
    update();
}

void TrackOverview::setLevelPercent(double percent)
{
    percent = std::isfinite(percent) ? std::fabs(percent) : 0;
    if (percent == m_levelPercent)
        return;
    m_levelPercent = percent;
    update();
}

QSize TrackOverview::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(QLatin1Char('0')) * 40, kPreferredHeight};
}

QSize TrackOverview::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(QLatin1Char('0')) * 20, kLeastHeight};
}

double TrackOverview::range() const
{
    double largest = 1;
    for (const OverviewColumn& column : m_columns)
        largest = std::max(
            {largest, static_cast<double>(std::fabs(column.low)), static_cast<double>(std::fabs(column.high))});
    return largest * kHeadroom;
}

QRect TrackOverview::area() const
{
    return rect().adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth);
}

int TrackOverview::rowOf(double fraction) const
{
    const QRect inner = area();
    const double half = (inner.height() - 1) / 2.0;
    const double center = inner.top() + half;
    return static_cast<int>(std::lround(center - fraction / range() * half));
}

void TrackOverview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::Base));
    painter.setPen(colours.color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const QRect inner = area();
    painter.setClipRect(inner);
    QColor lineColour = colours.color(QPalette::Text);
    lineColour.setAlpha(kLineAlpha);

    // The track: highs from left to right, then lows back, as one shape.
    const std::vector<OverviewColumn> pixels = overviewForWidth(m_columns, inner.width());
    if (!pixels.empty()) {
        QPainterPath shape;
        for (std::size_t x = 0; x < pixels.size(); ++x) {
            const QPointF point(inner.left() + static_cast<double>(x), rowOf(pixels[x].high));
            if (x == 0)
                shape.moveTo(point);
            else
                shape.lineTo(point);
        }
        for (std::size_t x = pixels.size(); x-- > 0;)
            shape.lineTo(inner.left() + static_cast<double>(x), rowOf(pixels[x].low));
        shape.closeSubpath();
        QColor fill = colours.color(QPalette::Highlight);
        fill.setAlpha(kFillAlpha);
        painter.setPen(QPen(fill, 1));
        painter.setBrush(fill);
        painter.drawPath(shape);
    }

    // Zero, full scale, and the chosen level.
    painter.setBrush(Qt::NoBrush);
    QColor zeroColour = lineColour;
    zeroColour.setAlpha(kLineAlpha / 2);
    painter.setPen(QPen(zeroColour, 1));
    painter.drawLine(inner.left(), rowOf(0), inner.right(), rowOf(0));
    painter.setPen(QPen(lineColour, 1));
    for (const double side : {1.0, -1.0})
        painter.drawLine(inner.left(), rowOf(side), inner.right(), rowOf(side));
    QPen dashed(lineColour, 1, Qt::DashLine);
    painter.setPen(dashed);
    const double level = m_levelPercent / 100;
    if (level > 0)
        for (const double side : {level, -level})
            painter.drawLine(inner.left(), rowOf(side), inner.right(), rowOf(side));
}
