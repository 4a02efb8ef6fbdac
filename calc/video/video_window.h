#pragma once
// BitrateCalc: the video bitrate calculator. The user enters the running time (in minutes or as
// hours, minutes and seconds), the audio bitrate, the number and capacity of the CDs and the space
// kept for extras, and reads the bitrate to set in the codec with the sizes it splits into.
// Keeps AudioBitrate, CDCapacity, CDCount, ExtraMaterial, MovieLength and DivXVersion in Settings;
// recompute() recomputes everything (also when the overhead window's OK asks for it).

#include "calc/avi_overhead/advanced_opener.h"

#include <QWidget>

#include <array>
#include <memory>
#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RunningTimeFields;
class SpinButtons;
template <class Fields>
class FieldTable;
struct AppContext;
namespace video {
struct VideoFields;
}

class VideoWindow : public AdvancedOpener {
    Q_OBJECT
public:
    explicit VideoWindow(AppContext& context, QWidget* parent = nullptr);
    ~VideoWindow() override;

    // AdvancedOpener: the recompute and the "ON"/"OFF" indicator the overhead window's OK refreshes.
    void recompute() override;
    void setInterleavingIndicator(const QString& text) override;

private:
    void buildControls();
    void layOut();
    void bindEvents();
    void load();

    video::VideoFields readFields() const;
    void writeFields(const video::VideoFields& fields);

    // Event handlers of the controls the field table leaves to the window, in control order.
    void MLength_GotFocus();
    void MLength_KeyUp();
    void MLength_MouseDown();
    void MLength_LostFocus();
    void DivX_Click();
    void Advance_Click();

    AppContext& m_context;
    std::unique_ptr<FieldTable<video::VideoFields>> m_fields;
    SpinButtons* m_spins = nullptr;
    double m_rateFactor = 1;                    // rateFactorFor(DivXVersion)
    RunningTimeFields* m_runningTime = nullptr; // Time1, Time2, Time3 and their events
    // The results the labels show: the three sizes (Stat(i)) and the quality (Qual), the last band a
    // recompute found, kept while no band applies.
    std::array<std::string, 3> m_sizeTexts;
    std::string m_qualityText = "Medium";

    // The controls, named by meaning; the comment gives each one's objectName.
    QGroupBox* m_basicFrame = nullptr;             // Frame1
    QLineEdit* m_lengthMinutes = nullptr;          // MLength
    QPushButton* m_lengthMinus = nullptr;          // MLengthM
    QPushButton* m_lengthPlus = nullptr;           // MLengthP
    QLineEdit* m_hours = nullptr;                  // Time1
    QLineEdit* m_minutes = nullptr;                // Time2
    QLineEdit* m_seconds = nullptr;                // Time3
    QComboBox* m_audioBitrate = nullptr;           // Audio
    QComboBox* m_cdCount = nullptr;                // CDs
    QGroupBox* m_extraFrame = nullptr;             // Frame2
    QComboBox* m_cdCapacity = nullptr;             // Capacity
    QLineEdit* m_extraSpace = nullptr;             // Extra
    QPushButton* m_extraMinus = nullptr;           // ExtraM
    QPushButton* m_extraPlus = nullptr;            // ExtraP
    std::array<QRadioButton*, 2> m_codecVersion{}; // DivX(i)
    QLabel* m_interleavingState = nullptr;         // Interl
    QPushButton* m_advancedButton = nullptr;       // Advance
    QLineEdit* m_videoBitrate = nullptr;           // Result
    QLabel* m_quality = nullptr;                   // Qual
    std::array<QLabel*, 3> m_sizeStats{};          // Stat(i)
};
