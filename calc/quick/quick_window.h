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

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
struct AppContext;

class QuickWindow : public QWidget {
    Q_OBJECT
public:
    explicit QuickWindow(AppContext& context, QWidget* parent = nullptr);

private:
    void buildControls();
    void layOut();
    void bindEvents();
    void load();

    // The event table, in the order of the controls.
    void System_Click();
    void Time1_GotFocus();
    void Time1_KeyPress(int key);
    void Time1_KeyUp();
    void Time1_MouseDown();
    void Time1_LostFocus();
    void Time2_GotFocus();
    void Time2_KeyPress(int key);
    void Time2_KeyUp();
    void Time2_MouseDown();
    void Time2_LostFocus();
    void Time3_GotFocus();
    void Time3_KeyPress(int key);
    void Time3_KeyUp();
    void Time3_MouseDown();
    void Time3_MouseUp();
    void Time3_LostFocus();
    void Min_GotFocus();
    void Min_KeyPress(int key);
    void Min_KeyUp();
    void Min_MouseDown();
    void Min_MouseUp();
    void Min_LostFocus();
    void Frames_GotFocus();
    void Frames_KeyPress(int key);
    void Frames_KeyUp();
    void Frames_MouseDown();
    void Frames_MouseUp();
    void Frames_LostFocus();
    void GB_GotFocus();
    void GB_KeyPress(int key);
    void GB_KeyUp();
    void GB_MouseDown();
    void GB_MouseUp();
    void GB_LostFocus();
    void MB_GotFocus();
    void MB_KeyPress(int key);
    void MB_KeyUp();
    void MB_MouseDown();
    void MB_MouseUp();
    void MB_LostFocus();
    void KB_GotFocus();
    void KB_KeyPress(int key);
    void KB_KeyUp();
    void KB_MouseDown();
    void KB_MouseUp();
    void KB_LostFocus();
    void B_GotFocus();
    void B_KeyPress(int key);
    void B_KeyUp();
    void B_MouseDown();
    void B_MouseUp();
    void B_LostFocus();

    // The texts of the two frames as the steps see them, and back; showing them also stores
    // MovieLength and the frame rate.
    QuickTimeState timeState() const;
    void showTime(const QuickTimeState& state);
    QuickSizeFields sizeFields() const;
    void showSizes(const QuickSizeFields& fields);

    // The shared shapes of the field events.
    void timeKeyPress(int key, QuickTimeField field);
    void timeKeyUp(QuickTimeField field);
    void timeMouseDown(QuickTimeField field);
    void timeMouseUp(QuickTimeField field);
    void timeLostFocus(QuickTimeField field);
    void sizeConvert(SizeUnit field);
    void sizeKeyPress(int key, SizeUnit field);
    void sizeMouseDown(SizeUnit field);
    void sizeLostFocus(SizeUnit field);

    AppContext& m_context;
    double m_frameRate = 0; // frames per second of the chosen system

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
