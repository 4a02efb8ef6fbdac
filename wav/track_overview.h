#pragma once
// The picture of the whole track that the normalizer shows after a scan (control Overview): one
// column per pixel with the most negative and most positive sample of that stretch of the file
// (every channel together), drawn as one filled shape around the zero line, with the two lines of
// full scale and, dashed, the two lines of the level the largest sample will have (the "Normalize
// to" percentage, or where the loudness gain takes it), so that the user sees where the loudest
// places are and what the gain will do. The columns come from the scan (wav/peak_scan.h);
// the picture is drawn again for each size of the widget. Colours come from the palette.

#include "wav/peak_scan.h"

#include <QWidget>

#include <vector>

class TrackOverview : public QWidget {
    Q_OBJECT
public:
    explicit TrackOverview(QWidget* parent = nullptr);

    // The stretches of a scan, as fractions of full scale; an empty list draws no track.
    void setColumns(std::vector<OverviewColumn> columns);
    const std::vector<OverviewColumn>& columns() const { return m_columns; }
    // The level of the largest sample after the gain, percent of full scale; its size is drawn
    // above and below the zero line (nothing at 0).
    void setLevelPercent(double percent);
    double levelPercent() const { return m_levelPercent; }

    // The height in pixels of a fraction of full scale above the zero line (negative below it),
    // in the drawing area of the present size.
    int rowOf(double fraction) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The largest size drawn: full scale, or more when float samples go beyond it.
    double range() const;
    QRect area() const;

    std::vector<OverviewColumn> m_columns;
    double m_levelPercent = 100;
};
