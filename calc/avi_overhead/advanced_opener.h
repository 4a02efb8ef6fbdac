#pragma once
// A window that opens the overhead window ("Advanced"): the video bitrate window and the audio bitrate
// window. The overhead window's OK recomputes the window that opened it last, through recompute(), and
// sets that window's "ON"/"OFF" interleaving indicator.

#include <QString>
#include <QWidget>

class AdvancedOpener : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual void recompute() = 0;
    virtual void setInterleavingIndicator(const QString& text) = 0; // the opener's Interl label
};
