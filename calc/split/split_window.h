#pragma once
// The AVI splitting calculator (form AVISplit): the size of a finished AVI, its frame count (tied to
// the shared movie length), the video system, the key frame interval and the wanted part sizes give
// the frame ranges to select and delete in copies of the AVI, one row per part. It keeps TvSystem,
// SplitSegments, SplitAviSize, SplitSize1, SplitSize2, KeyframeInterval and MovieLength in Settings.
// Recalc (CalcTwoSegments or CalcThreeSegments) recomputes everything; every field rule runs it.

#include "calc/split/split_points.h"

#include <QWidget>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
struct AppContext;

class AVISplitWindow : public QWidget {
    Q_OBJECT
public:
    explicit AVISplitWindow(AppContext& context, QWidget* parent = nullptr);

private:
    void buildControls();
    void layOut();
    void bindEvents();
    void load();

    // The event table, in the order of the controls.
    void System_Click(int index);
    void KeyFs_KeyPress();
    void KeyFs_KeyUp();
    void KeyFs_MouseDown();
    void KeyFs_GotFocus();
    void AVIsize_KeyUp();
    void AVIsize_MouseDown();
    void AVIsize_GotFocus();
    void Frames_KeyPress();
    void Frames_KeyUp();
    void Frames_MouseDown();
    void Frames_MouseUp();
    void Frames_GotFocus();
    void Segs_Click(int index);
    void Size1_KeyUp();
    void Size1_MouseDown();
    void Size1_GotFocus();
    void Size2_KeyUp();
    void Size2_MouseDown();
    void Size2_GotFocus();
    void Size3_GotFocus();

    // The layout of two or three parts.
    void ShowTwoSegments();
    void ShowThreeSegments();

    // Copies the texts of the fields into the state, lets a rule work on them, and writes them back.
    // A rewritten text of the edited field leaves the caret at its end, so that typing goes on there.
    template <typename Rule>
    void runRule(QLineEdit* edited, Rule rule);
    void readFields();
    void showFields(QLineEdit* edited);

    AppContext& m_context;
    SplitState m_state;

    QGroupBox* Frame2 = nullptr;
    QLabel* Label20 = nullptr;
    std::array<QRadioButton*, 3> System{};
    QLabel* Label21 = nullptr;
    QLineEdit* KeyFs = nullptr;
    QLabel* Label22 = nullptr;
    QLabel* Label23 = nullptr;
    std::array<QLabel*, 2> Label11{};
    QLabel* KeyFr = nullptr;
    QLabel* Time1 = nullptr;
    QLabel* Time2 = nullptr;
    QLabel* Time3 = nullptr;
    std::array<QLabel*, 3> Label17{};
    QGroupBox* Frame1 = nullptr;
    QLabel* Label12 = nullptr;
    QLineEdit* AVIsize = nullptr;
    QLabel* Label13 = nullptr;
    QLineEdit* Frames = nullptr;
    QLabel* Label14 = nullptr;
    std::array<QRadioButton*, 2> Segs{};
    QLabel* Label15 = nullptr;
    QLabel* Label19 = nullptr;
    QLabel* Label18 = nullptr;
    QLabel* SegNo3Lab = nullptr;
    QLabel* Label16 = nullptr;
    QLineEdit* Size1 = nullptr;
    QLineEdit* Size2 = nullptr;
    QLineEdit* Size3 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* SegNo3Lab2 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    std::array<QLineEdit*, 8> SetF{};
};
