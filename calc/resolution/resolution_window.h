#pragma once
// The resolution and aspect ratio calculator (objectName AspectRa): the user picks a ratio mode, a ratio
// and a pixel step, and moves the width and height sliders; with a ratio set the other slider follows.
// Settings: AspectMode, StdAspect and CustomAspect are stored as soon as they change; HorzRes and
// VertRes are read when the window opens and stored whenever the sizes change, so that it reopens at
// the size last chosen. applyAspect takes the target ratio and moves the height after the width;
// updateStats refreshes the four figures after every change of the sizes.

#include <QWidget>

#include <array>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
struct AppContext;

class ResolutionWindow : public QWidget {
    Q_OBJECT
public:
    explicit ResolutionWindow(AppContext& context, QWidget* parent = nullptr);

private:
    void buildControls();
    void layOut();
    void bindEvents();
    void load();

    // The event table, in the order of the controls. No control here has a rule the field table
    // knows (a clean-up, a refill, a recompute), so each keeps its handler. The slider handlers run
    // only for the user's moves (drag, keys, clicks in the track, wheel); the routines that set a
    // slider update the labels and figures themselves.
    // Options: the mode is stored and enables the one ratio control that belongs to it.
    void AspectR_Click(int index);
    // Only a chosen item counts (typing runs nothing); the item's text replaces what was typed.
    void AR1_Click();
    // Runs on every change of the text, the program's own included, and takes the focus back.
    void AR2_Change();
    // A new step snaps the sizes that are off it, even when the same step is chosen again.
    void MODUL_Click();
    // A slider snaps to the step and moves the other one to keep the ratio.
    void HRES_Change();
    void VRES_Change();

    void applyAspect();
    void updateStats();

    // Sets a slider from the program, without running its handler.
    void setSlider(QSlider* slider, int value);
    void setSliderSteps(QSlider* slider, int step);
    void showWidth();
    void showHeight();

    AppContext& m_context;
    short m_sliderStep = 16;      // the sliders' pixel step, 16 each time the window opens
    float m_targetAspect = 0;     // width / height to keep, 0 for none
    bool m_settingSlider = false; // true while the program moves a slider
    bool m_cleaningAR2 = false;   // true while the custom ratio cleaning rewrites AR2

    // The controls, named by meaning; the comment gives each one's objectName.
    QGroupBox* m_ratioFrame = nullptr;          // Frame2
    std::array<QRadioButton*, 3> m_ratioMode{}; // AspectR(i)
    QComboBox* m_standardRatio = nullptr;       // AR1
    QLineEdit* m_customRatio = nullptr;         // AR2
    QLabel* m_customRatioUnit = nullptr;        // Label3
    QGroupBox* m_outputFrame = nullptr;         // Frame1
    QLabel* m_stepCaption = nullptr;            // IncrementCaption
    QComboBox* m_pixelStep = nullptr;           // MODUL
    QLabel* m_widthCaption = nullptr;           // WidthCaption
    QSlider* m_widthSlider = nullptr;           // HRES
    QLabel* m_widthValue = nullptr;             // HRESL
    QLabel* m_widthUnit = nullptr;              // Label5
    QLabel* m_heightCaption = nullptr;          // HeightCaption
    QSlider* m_heightSlider = nullptr;          // VRES
    QLabel* m_heightValue = nullptr;            // VRESL
    QLabel* m_heightUnit = nullptr;             // Label6
    std::array<QLabel*, 6> m_stats{};           // Stats(i): indices 0, 1, 4 and 5 are used
    QLabel* m_pixelCaption = nullptr;           // PixelCaption
    QLabel* m_macroblockCaption = nullptr;      // MacroblockCaption
    QLabel* m_ratioCaption = nullptr;           // RatioCaption
    QLabel* m_ratioUnit = nullptr;              // Label11
    QLabel* m_errorCaption = nullptr;           // ErrorCaption
    QFrame* m_statsPanel = nullptr;             // Shape1
};
