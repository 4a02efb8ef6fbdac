#pragma once
// The AVI splitting calculator (objectName AVISplit): the size of a finished AVI, its frame count (tied to
// the shared movie length), the video system, the key frame interval and the wanted part sizes give
// the frame ranges to select and delete in copies of the AVI, one row per part. It keeps TvSystem,
// SplitSegments, SplitAviSize, SplitSize1, SplitSize2, KeyframeInterval and MovieLength in Settings.
// recompute() (computeTwoParts or computeThreeParts) recomputes everything; every field rule runs it.

#include "calc/split/split_points.h"

#include <QWidget>

#include <array>
#include <memory>

template <class Fields>
class FieldTable;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
struct AppContext;

class SplitWindow : public QWidget {
    Q_OBJECT
public:
    explicit SplitWindow(AppContext& context, QWidget* parent = nullptr);
    ~SplitWindow() override;

private:
    void buildControls();
    void layOut();
    void bindEvents();
    void load();

    // The handlers with rules of their own, in the order of the controls; the sizes' events are bound
    // in one loop in bindEvents().
    void System_Click(int index);
    void KeyFs_KeyPress();
    void KeyFs_KeyUp();
    void Frames_KeyPress();
    void Frames_KeyUp();
    void Segs_Click(int index);

    // The layout of two or three parts.
    void showTwoParts();
    void showThreeParts();

    // Copies the texts of the fields into the state, lets a rule work on them, and writes them back.
    // A rewritten text of the edited field leaves the caret at its end, so that typing goes on there.
    template <typename Rule>
    void runRule(QLineEdit* edited, Rule rule);

    AppContext& m_context;
    std::unique_ptr<FieldTable<split::SplitFields>> m_fields;
    // The texts of the fields while a rule runs, and the key frame count and running time, which only
    // the rules write (KeyFr and Time1..3 show them).
    split::SplitState m_state;

    // The controls, named by meaning; the comment gives each one's objectName.
    QGroupBox* m_codecFrame = nullptr;           // Frame2
    QLabel* m_systemCaption = nullptr;           // Label20
    std::array<QRadioButton*, 3> m_tvSystem{};   // System(i)
    QLabel* m_keyframeCaption = nullptr;         // Label21
    QLineEdit* m_keyframeInterval = nullptr;     // KeyFs
    QLabel* m_keyframeUnit = nullptr;            // Label22
    QLabel* m_keyframeNote = nullptr;            // Label23
    std::array<QLabel*, 2> m_durationCaptions{}; // Label11(i)
    QLabel* m_keyframeCount = nullptr;           // KeyFr
    QLabel* m_hours = nullptr;                   // Time1
    QLabel* m_minutes = nullptr;                 // Time2
    QLabel* m_seconds = nullptr;                 // Time3
    std::array<QLabel*, 3> m_timeUnits{};        // Label17(i)
    QGroupBox* m_generalFrame = nullptr;         // Frame1
    QLabel* m_aviSizeCaption = nullptr;          // Label12
    QLineEdit* m_aviSize = nullptr;              // AVIsize
    QLabel* m_framesCaption = nullptr;           // Label13
    QLineEdit* m_frames = nullptr;               // Frames
    QLabel* m_partCountCaption = nullptr;        // Label14
    std::array<QRadioButton*, 2> m_partCount{};  // Segs(i)
    QLabel* m_partNumberCaption = nullptr;       // Label15
    QLabel* m_partOneNumber = nullptr;           // Label19
    QLabel* m_partTwoNumber = nullptr;           // Label18
    QLabel* m_partThreeNumber = nullptr;         // SegNo3Lab
    QLabel* m_partSizeCaption = nullptr;         // Label16
    QLineEdit* m_partOneSize = nullptr;          // Size1
    QLineEdit* m_partTwoSize = nullptr;          // Size2
    QLineEdit* m_partThreeSize = nullptr;        // Size3
    QLabel* m_rangesCaption = nullptr;           // Label7
    QLabel* m_rangePartCaption = nullptr;        // Label1
    QLabel* m_rangeNumberCaption = nullptr;      // Label6
    QLabel* m_rangeOneNumber = nullptr;          // Label9
    QLabel* m_rangeTwoNumber = nullptr;          // Label10
    QLabel* m_rangeThreeNumber = nullptr;        // SegNo3Lab2
    QLabel* m_firstStartCaption = nullptr;       // Label2
    QLabel* m_firstEndCaption = nullptr;         // Label3
    QLabel* m_secondStartCaption = nullptr;      // Label4
    QLabel* m_secondEndCaption = nullptr;        // Label5
    std::array<QLineEdit*, 8> m_ranges{};        // SetF(i)
};
