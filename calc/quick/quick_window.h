#pragma once
// The quick converter (form QuickC): the upper frame shows one running time as hours, minutes and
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

class QuickCWindow : public QWidget {
    Q_OBJECT
public:
    explicit QuickCWindow(AppContext& context, QWidget* parent = nullptr);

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
    double FrameRate = 0; // frames per second of the chosen system

    QGroupBox* Frame2 = nullptr;
    std::array<QRadioButton*, 3> System{};
    QLabel* Label1 = nullptr;
    QLineEdit* Time1 = nullptr;
    QLabel* Label10 = nullptr;
    QLineEdit* Time2 = nullptr;
    QLabel* Label11 = nullptr;
    QLineEdit* Time3 = nullptr;
    QLineEdit* Min = nullptr;
    QLabel* Label12 = nullptr;
    QLineEdit* Frames = nullptr;
    QLabel* Label13 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLineEdit* GB = nullptr;
    QLineEdit* MB = nullptr;
    QLineEdit* KB = nullptr;
    QLineEdit* B = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QFrame* Shape1 = nullptr;
};
