#pragma once
// The audio bitrate calculator (objectName AudioCalc): the movie length, the size of the finished
// video-only AVI and the target AVI size give the highest audio bitrate that still fits, with the
// standard MP3 step at or below it. The three inputs live in Settings as MovieLength, VideoSize and
// TargetSize; InterleaveOverhead comes from the overhead window, which this window opens (AdvancedWindow::openFor).
// recompute() recomputes everything; every edit and spin step runs it, and so does the overhead window's OK.

#include "calc/avi_overhead/advanced_opener.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SpinButtons;
struct AppContext;

class AudioWindow : public AdvancedOpener {
    Q_OBJECT
public:
    explicit AudioWindow(AppContext& context, QWidget* parent = nullptr);

    // Tidies the three fields, stores them in Settings, and shows the rate and its suggestion.
    void recompute() override;
    // The Interl label: "ON" or "OFF".
    void setInterleavingIndicator(const QString& text) override;

private:
    void buildControls();
    void layOut();
    void bindEvents();
    void load();

    // The event table, in the order of the controls.
    void MLength_KeyUp();
    void MLength_MouseDown();
    void MLength_MouseUp();
    void MLength_GotFocus();
    void MLength_LostFocus();
    void Source_KeyUp();
    void Source_MouseDown();
    void Source_MouseUp();
    void Source_GotFocus();
    void Target_KeyUp();
    void Target_MouseDown();
    void Target_MouseUp();
    void Target_GotFocus();
    void Command1_Click();

    // The fallbacks of empty fields when another field is edited.
    void fillEmptySource();
    void fillEmptyTarget();
    void fillEmptyLength();
    // A spin press starts from the number its field shows once tidied.
    void tidyField(QLineEdit* field);

    AppContext& m_context;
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
