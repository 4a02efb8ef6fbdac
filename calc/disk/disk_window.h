#pragma once
// The disk space calculator (objectName HDCalc): the hard disk space needed for the video-only AVI (by its
// bitrate and the codec, or by its size) and the audio file (WAV 44.1 kHz, WAV 48 kHz or another
// bitrate) of a conversion. It keeps MovieLength, HdVideoMode, HdVideoBitrate, VideoSize, DivXVersion,
// HdAudioMode and HdAudioBitrate in Settings as they are edited. Its fields are a table (fieldRows in the .cpp);
// the handlers left are those whose rule is their own.

#include "calc/disk/disk_space.h"

#include <QWidget>

#include <array>
#include <memory>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SpinButtons;
template <class Fields>
class FieldTable;
struct AppContext;

class DiskWindow : public QWidget {
    Q_OBJECT
public:
    explicit DiskWindow(AppContext& context, QWidget* parent = nullptr);
    ~DiskWindow() override;

private:
    void buildControls();
    void layOut();
    void bindEvents();
    void load();

    // The window's one computation: every derived value from the fields, then the result.
    void recompute();
    disk::DiskFields readFields() const;
    void showResult();
    // The stricter result of the opening and of a key released in MLength.
    void showResultForLength();
    void enableVideoFields(int index);
    // The cleaning of a key release: repair, then sign fix.
    void clean(QLineEdit* field);
    // MovieLength from MLength: the stored length while the field shows its text (the exact running
    // time stays exact), else the number typed.
    void storeLength();

    // The options store their index and enable controls besides recomputing.
    void DivX_Click(int index);
    void Video_Click(int index);
    void Audio_Click(int index);
    // Pressing the bitrate field cleans and stores it (a refilled 1 included) before the recompute.
    void Video1_MouseDown();
    // Pressing the size field cleans it before the recompute, but stores nothing.
    void Video2_MouseDown();
    // The length's result is the stricter one.
    void MLength_KeyUp();
    // A press on an emptied length shows the last total rather than recomputing it.
    void MLength_MouseDown();
    // Leaving the length stores it, a refilled 1 included.
    void MLength_LostFocus();

    AppContext& m_context;
    SpinButtons* m_spins = nullptr;
    std::unique_ptr<FieldTable<disk::DiskFields>> m_fields;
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
