#pragma once
// The audio bitrate calculator (objectName AudioCalc): the movie length, the size of the finished
// video-only AVI and the target AVI size give the highest audio bitrate that still fits, with the
// standard MP3 step at or below it. The three inputs live in Settings as MovieLength, VideoSize and
// TargetSize; InterleaveOverhead comes from the overhead window, which this window opens (AdvancedWindow::openFor).
// recompute() recomputes everything; every edit and spin step runs it, and so does the overhead window's OK.

#include "calc/avi_overhead/advanced_opener.h"

#include <QWidget>

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SpinButtons;
template <class Fields>
class FieldTable;
struct AppContext;
namespace audio {
struct AudioFields;
}

class AudioWindow : public AdvancedOpener {
    Q_OBJECT
public:
    explicit AudioWindow(AppContext& context, QWidget* parent = nullptr);
    ~AudioWindow() override;

    // Tidies the three fields, stores them in Settings, and shows the rate and its suggestion.
    void recompute() override;
    // The Interl label: "ON" or "OFF".
    void setInterleavingIndicator(const QString& text) override;

private:
    void buildControls();
    void layOut();
    void bindEvents();
    void load();

    // MLength's handlers (the field table binds Source and Target).
    void MLength_KeyUp();
    void MLength_MouseDown();
    void MLength_MouseUp();
    void MLength_GotFocus();
    void MLength_LostFocus();
    void openOverheadWindow(); // Command1

    // A spin press starts from the number its field shows once tidied.
    void tidyField(QLineEdit* field);

    AppContext& m_context;
    std::unique_ptr<FieldTable<audio::AudioFields>> m_fields;
    SpinButtons* m_spins = nullptr;

    // The controls, named by meaning; the comment gives each one's objectName.
    QGroupBox* m_inputFrame = nullptr;       // Frame1
    QLabel* m_lengthCaption = nullptr;       // Label1
    QLineEdit* m_lengthMinutes = nullptr;    // MLength
    QPushButton* m_lengthMinus = nullptr;    // MLengthM
    QPushButton* m_lengthPlus = nullptr;     // MLengthP
    QLabel* m_sourceCaption = nullptr;       // Label3
    QLineEdit* m_sourceSize = nullptr;       // Source
    QPushButton* m_sourceMinus = nullptr;    // SourceM
    QPushButton* m_sourcePlus = nullptr;     // SourceP
    QLabel* m_targetCaption = nullptr;       // Label2
    QLineEdit* m_targetSize = nullptr;       // Target
    QPushButton* m_targetMinus = nullptr;    // TargetM
    QPushButton* m_targetPlus = nullptr;     // TargetP
    QPushButton* m_advancedButton = nullptr; // Command1
    QLabel* m_interleavingCaption = nullptr; // Label8
    QLabel* m_interleavingState = nullptr;   // Interl
    QLabel* m_bitrateCaption = nullptr;      // Label4
    QLineEdit* m_audioBitrate = nullptr;     // Result
    QLabel* m_bitrateUnit = nullptr;         // Label6
    QLabel* m_suggestionCaption = nullptr;   // Label7
    QLabel* m_suggestedBitrate = nullptr;    // Qual
};
