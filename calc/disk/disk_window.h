#pragma once
// The disk space calculator (objectName HDCalc): the hard disk space needed for the video-only AVI (by its
// bitrate and the codec, or by its size) and the audio file (WAV 44.1 kHz, WAV 48 kHz or another
// bitrate) of a conversion. It keeps MovieLength, HdVideoMode, HdVideoBitrate, VideoSize, DivXVersion,
// HdAudioMode and HdAudioBitrate in Settings as they are edited. There is no single recompute routine:
// each event recomputes the kept values it affects (DiskSpace) and then showResult or showResultForLength.

#include "calc/disk/disk_space.h"

#include <QWidget>

#include <array>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SpinButtons;
struct AppContext;

class DiskWindow : public QWidget {
    Q_OBJECT
public:
    explicit DiskWindow(AppContext& context, QWidget* parent = nullptr);

private:
    void buildControls();
    void layOut();
    void bindEvents();
    void load();

    // The event table, in the order of the controls.
    void DivX_Click(int index);
    void Video1_GotFocus();
    void Video1_KeyUp();
    void Video1_MouseDown();
    void Video1_MouseUp();
    void Video1_LostFocus();
    void Video2_GotFocus();
    void Video2_KeyUp();
    void Video2_MouseDown();
    void Video2_MouseUp();
    void Video2_LostFocus();
    void Video_Click(int index);
    void MLength_GotFocus();
    void MLength_KeyUp();
    void MLength_MouseDown();
    void MLength_MouseUp();
    void MLength_LostFocus();
    void MP2_KeyUp();
    void MP2_Click();
    void MP2_LostFocus();
    void Audio_Click(int index);

    // Field helpers: the number a field shows, cleaning (repair, sign fix), the fallback of an empty
    // field, and the repair that a mouse release runs.
    double number(const QLineEdit* field) const;
    double number(const QComboBox* field) const;
    void clean(QLineEdit* field);
    void clean(QComboBox* field);
    void fillEmpty(QLineEdit* field);
    void fillEmpty(QComboBox* field);
    void repair(QLineEdit* field);
    bool byBitrate() const;
    // MovieLength from MLength: the stored length while the field shows its text (the exact running
    // time stays exact), else the number typed.
    void storeLength();
    // The video megabytes from Video1 and MLength, with the current codec factor.
    void videoFromBitrate();
    void recomputeTotal();
    void showResult();
    // The stricter result of the opening and of a key released in MLength.
    void showResultForLength();
    void enableVideoFields(int index);

    AppContext& m_context;
    SpinButtons* m_spins = nullptr;
    disk::DiskSpace m_space;

    // The controls, named by meaning; the comment gives each one's objectName.
    std::array<QRadioButton*, 2> m_codecVersion{}; // DivX(i)
    QGroupBox* m_videoFrame = nullptr;             // VideoF
    QPushButton* m_bitrateMinus = nullptr;         // Video1M
    QPushButton* m_bitratePlus = nullptr;          // Video1P
    QPushButton* m_sizeMinus = nullptr;            // Video2M
    QPushButton* m_sizePlus = nullptr;             // Video2P
    QLineEdit* m_videoSize = nullptr;              // Video2
    QLineEdit* m_videoBitrate = nullptr;           // Video1
    std::array<QRadioButton*, 2> m_videoMode{};    // Video(i)
    QGroupBox* m_lengthFrame = nullptr;            // MLengthF
    QPushButton* m_lengthMinus = nullptr;          // MLengthM
    QPushButton* m_lengthPlus = nullptr;           // MLengthP
    QLineEdit* m_lengthMinutes = nullptr;          // MLength
    QLabel* m_lengthUnit = nullptr;                // Label1
    QGroupBox* m_audioFrame = nullptr;             // AudioF
    QComboBox* m_audioBitrate = nullptr;           // MP2
    std::array<QRadioButton*, 3> m_audioMode{};    // Audio(i)
    QLabel* m_codecCaption = nullptr;              // Label13
    QFrame* m_resultPanel = nullptr;               // Shape1
    QLabel* m_diskSpace = nullptr;                 // Result
    QLabel* m_resultCaption = nullptr;             // Label2
    QLabel* m_diskPicture = nullptr;               // Label4
};
