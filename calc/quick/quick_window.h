#pragma once
// The quick converter (objectName QuickC): the upper frame shows one running time as hours, minutes and
// seconds, as minutes and as frames of the chosen video system; the lower frame shows one size as
// gigabytes, megabytes, kilobytes and bytes. Each field's events run the steps of time_frames.h or
// size_units.h: the edited field drives the others at once. It keeps MovieLength, TvSystem and
// QuickSize in Settings, written as the user edits; there is no recompute routine beyond those steps.

#include "calc/quick/size_units.h"
#include "calc/quick/time_frames.h"

#include <QWidget>

#include <array>
#include <memory>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
struct AppContext;
template <class Fields>
class FieldTable;

class QuickWindow : public QWidget {
    Q_OBJECT
public:
    explicit QuickWindow(AppContext& context, QWidget* parent = nullptr);
    ~QuickWindow() override;

private:
    void buildControls();
    void layOut();
    void bindEvents();
    void load();

    void System_Click();

    // The texts of the two frames as the steps see them, and back; showing them also stores
    // MovieLength and the frame rate.
    quick::QuickTimeState timeState() const;
    void showTime(const quick::QuickTimeState& state);
    quick::QuickSizeFields sizeFields() const;
    void showSizes(const quick::QuickSizeFields& fields);

    // The shared shapes of the field events.
    void timeKeyPress(int key, quick::QuickTimeField field);
    void timeKeyUp(quick::QuickTimeField field);
    void timeMouseDown(quick::QuickTimeField field);
    void timeMouseUp(quick::QuickTimeField field);
    void timeLostFocus(quick::QuickTimeField field);
    void sizeConvert(quick::SizeUnit field);
    void sizeKeyPress(int key, quick::SizeUnit field);
    void sizeMouseDown(quick::SizeUnit field);
    void sizeLostFocus(quick::SizeUnit field);

    AppContext& m_context;
    std::unique_ptr<FieldTable<quick::QuickTimeFields>> m_timeFields; // Time1, Time2, Time3, Min, Frames
    std::unique_ptr<FieldTable<quick::QuickSizeFields>> m_sizeFields; // GB, MB, KB, B
    double m_frameRate = 0;                                           // frames per second of the chosen system

    // The controls, named by meaning; the comment gives each one's objectName.
    QGroupBox* m_timeFrame = nullptr;          // Frame2
    std::array<QRadioButton*, 3> m_tvSystem{}; // System(i)
    QLabel* m_timeCaption = nullptr;           // Label1
    QLineEdit* m_hours = nullptr;              // Time1
    QLabel* m_hoursSeparator = nullptr;        // Label10
    QLineEdit* m_minutes = nullptr;            // Time2
    QLabel* m_minutesSeparator = nullptr;      // Label11
    QLineEdit* m_seconds = nullptr;            // Time3
    QLineEdit* m_lengthMinutes = nullptr;      // Min
    QLabel* m_minutesUnit = nullptr;           // Label12
    QLineEdit* m_frames = nullptr;             // Frames
    QLabel* m_framesUnit = nullptr;            // Label13
    QGroupBox* m_sizeFrame = nullptr;          // Frame1
    QLineEdit* m_gigabytes = nullptr;          // GB
    QLineEdit* m_megabytes = nullptr;          // MB
    QLineEdit* m_kilobytes = nullptr;          // KB
    QLineEdit* m_bytes = nullptr;              // B
    QLabel* m_gigabytesUnit = nullptr;         // Label6
    QLabel* m_megabytesUnit = nullptr;         // Label7
    QLabel* m_kilobytesUnit = nullptr;         // Label8
    QLabel* m_bytesUnit = nullptr;             // Label9
    QFrame* m_timeRule = nullptr;              // Shape1
};
