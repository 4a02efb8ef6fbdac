#pragma once
// Advanced: the AVI overhead settings, opened by the video and the audio bitrate windows. Two boxes
// switch the frame overhead and the interleaving overhead on and off; four options choose the
// interleave period (milliseconds, or frames of a video system). Keeps VOverOn, AOverOn, InterlMode,
// InterlTime, InterlFrames1..3, TvSystem, VideoOverhead and InterleaveOverhead in Settings;
// computeOverheads recomputes the overheads, and OK recomputes the window that opened this one.

#include "core/tv_systems.h"

#include <QWidget>

#include <array>

class AdvancedOpener;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct AppContext;

class AdvancedWindow : public QWidget {
    Q_OBJECT
public:
    // Opens the overhead window through the registry (or brings it to the front) for this opener:
    // its OK then refreshes that window.
    static AdvancedWindow* openFor(AppContext& context, AdvancedOpener& opener);

    explicit AdvancedWindow(AppContext& context, QWidget* parent = nullptr);

    // The kind (objectName) of the window that opened this one last, empty when none did. OK finds
    // it through the registry, so a closed opener is never reached.
    const QString& openerKind() const { return m_openerKind; }

private:
    void buildControls();
    void layOut();
    void load();
    void bindEvents();

    void computeOverheads(bool testInterleaveBox = true);
    void disableInterleave();
    void enableInterleave();
    void cleanUpPeriods();                    // the OK clean-up of the four period fields
    QLineEdit* periodField(int option) const; // Itime for 1, Iframe1..3 for 2..4
    int chosenOption() const;                 // 1..4, 0 when none is chosen

    // Event handlers, in control order.
    void VOver_Click();
    void AOver_Click();
    void InterlOpt_Click();
    void applyAndClose(); // Command1: stores the periods, recomputes the opener

    AppContext& m_context;
    QString m_openerKind;

    // The controls, named by meaning; the comment gives each one's objectName.
    QGroupBox* m_interleavingFrame = nullptr;       // Frame2
    QCheckBox* m_frameOverhead = nullptr;           // VOver
    QCheckBox* m_interleaveOverhead = nullptr;      // AOver
    std::array<QRadioButton*, 5> m_periodOptions{}; // InterlOpt(i): InterlOpt(1) to InterlOpt(4); index 0 unused
    QLineEdit* m_periodTime = nullptr;              // Itime
    std::array<QLineEdit*, kTvSystems.size()> m_periodFrames{}; // Iframe1 to Iframe3, in the order of kTvSystems
    QPushButton* m_okButton = nullptr;                          // Command1
};
