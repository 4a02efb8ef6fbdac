#pragma once
// The audio bitrate calculator (form AudioCalc): the movie length, the size of the finished
// video-only AVI and the target AVI size give the highest audio bitrate that still fits, with the
// standard MP3 step at or below it. The three inputs live in Settings as MovieLength, VideoSize and
// TargetSize; InterleaveOverhead comes from the overhead window, which this window opens as opener 2.
// TempresC recomputes everything; every edit and spin step runs it, and so does the overhead window's OK.

#include "calc/video/advanced_opener.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SpinButtons;
struct AppContext;

class AudioCalcWindow : public QWidget, public AdvancedOpener {
    Q_OBJECT
public:
    explicit AudioCalcWindow(AppContext& context, QWidget* parent = nullptr);

    // Tidies the three fields, stores them in Settings, and shows the rate and its suggestion.
    void TempresC() override;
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

    QGroupBox* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* MLength = nullptr;
    QPushButton* MLengthM = nullptr;
    QPushButton* MLengthP = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Source = nullptr;
    QPushButton* SourceM = nullptr;
    QPushButton* SourceP = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Target = nullptr;
    QPushButton* TargetM = nullptr;
    QPushButton* TargetP = nullptr;
    QPushButton* Command1 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Interl = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Result = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Qual = nullptr;
};
