#pragma once
// Advanced: the AVI overhead settings, opened by the video and the audio bitrate windows. Two boxes
// switch the frame overhead and the interleaving overhead on and off; four options choose the
// interleave period (milliseconds, or frames of a video system). Keeps VOverOn, AOverOn, InterlMode,
// InterlTime, InterlFrames1..3, TvSystem, VideoOverhead and InterleaveOverhead in Settings;
// ComputeOverheads recomputes the overheads, and OK recomputes the window that opened this one.

#include <QWidget>

#include <array>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct AppContext;

class AdvancedWindow : public QWidget {
    Q_OBJECT
public:
    explicit AdvancedWindow(AppContext& context, QWidget* parent = nullptr);

private:
    void buildControls();
    void layOut();
    void load();
    void bindEvents();

    void ComputeOverheads(bool testInterleaveBox = true);
    void DisableInterleave();
    void EnableInterleave();
    void cleanUpPeriods();               // the OK clean-up of the four period fields
    QLineEdit* periodField(int option) const; // Itime for 1, Iframe1..3 for 2..4
    int chosenOption() const;                 // 1..4, 0 when none is chosen

    // Event handlers, in control order.
    void VOver_Click();
    void AOver_Click();
    void InterlOpt_Click();
    void Itime_GotFocus();
    void Iframe_GotFocus(QLineEdit* field);
    void Command1_Click();

    AppContext& m_context;

    QGroupBox* Frame2 = nullptr;
    QCheckBox* VOver = nullptr;
    QCheckBox* AOver = nullptr;
    std::array<QRadioButton*, 5> InterlOpt{}; // InterlOpt(1) to InterlOpt(4); index 0 unused
    QLineEdit* Itime = nullptr;
    QLineEdit* Iframe1 = nullptr;
    QLineEdit* Iframe2 = nullptr;
    QLineEdit* Iframe3 = nullptr;
    QPushButton* Command1 = nullptr;
};
