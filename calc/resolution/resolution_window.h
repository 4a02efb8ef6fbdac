#pragma once
// The resolution and aspect ratio calculator (form AspectRa): the user picks a ratio mode, a ratio
// and a pixel step, and moves the width and height sliders; with a ratio set the other slider follows.
// Settings: AspectMode, StdAspect and CustomAspect are stored as soon as they change; HorzRes and
// VertRes are read when the window opens and stored whenever the sizes change, so that it reopens at
// the size last chosen. ApplyAspect takes the target ratio and moves the height after the width;
// UpdateStats refreshes the four figures after every change of the sizes.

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

class AspectRaWindow : public QWidget {
    Q_OBJECT
public:
    explicit AspectRaWindow(AppContext& context, QWidget* parent = nullptr);

private:
    void buildControls();
    void layOut();
    void bindEvents();
    void load();

    // The event table, in the order of the controls. The slider handlers run only for the user's
    // moves (drag, keys, clicks in the track, wheel); the routines that set a slider update the
    // labels and figures themselves.
    void AspectR_Click(int index);
    void AR1_Click();
    void AR2_Change();
    void MODUL_Click();
    void HRES_Change();
    void VRES_Change();

    void ApplyAspect();
    void UpdateStats();

    // Sets a slider from the program, without running its handler.
    void setSlider(QSlider* slider, int value);
    void setSliderSteps(QSlider* slider, int step);
    void showWidth();
    void showHeight();

    AppContext& m_context;
    short m_ResIncrement = 16;   // the sliders' pixel step, 16 each time the window opens
    float m_TargetAspect = 0;    // width / height to keep, 0 for none
    bool m_settingSlider = false; // true while the program moves a slider
    bool m_cleaningAR2 = false;  // true while the custom ratio cleaning rewrites AR2

    QGroupBox* Frame2 = nullptr;
    std::array<QRadioButton*, 3> AspectR{};
    QComboBox* AR1 = nullptr;
    QLineEdit* AR2 = nullptr;
    QLabel* Label3 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* incrementCaption = nullptr;
    QComboBox* MODUL = nullptr;
    QLabel* widthCaption = nullptr;
    QSlider* HRES = nullptr;
    QLabel* HRESL = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* heightCaption = nullptr;
    QSlider* VRES = nullptr;
    QLabel* VRESL = nullptr;
    QLabel* Label6 = nullptr;
    std::array<QLabel*, 6> Stats{}; // indices 0, 1, 4 and 5 are used
    QLabel* pixelCaption = nullptr;
    QLabel* macroblockCaption = nullptr;
    QLabel* ratioCaption = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* errorCaption = nullptr;
    QFrame* Shape1 = nullptr;
};
