#pragma once
// SizeBudget, "Size Budget": the video bitrate that fills a target size (discs, a file limit, an
// upload cap) in MKV, MP4, fragmented MP4, MPEG-TS, M2TS or AVI beside up to eight audio tracks
// (encoded at a bitrate, or passed through at their size) and extras, with bits per pixel, a coarse
// quality word and a two-pass ffmpeg command line. The running time is the shared MovieLength (read
// at the opening, stored as the time fields are edited); the picture size opens as the resolution
// calculator's HorzRes x VertRes. The other inputs live in the window's own file, SizeBudget.ini
// beside Quorvel.ini: read when the window opens, written when it closes. recompute() refreshes
// every result from the field texts through recomputeBudget.

#include "calc/budget/budget_fields.h"
#include "calc/budget/budget_settings.h"

#include <QWidget>

#ifdef QUORVEL_MEDIA
#include "wav/loudness.h"
#endif

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
#ifdef QUORVEL_MEDIA
namespace media {
class ProbeWorker;
}
#endif
class RunningTimeFields;
class SpinButtons;
template <class Fields>
class FieldTable;
struct AppContext;

class BudgetWindow : public QWidget {
    Q_OBJECT
public:
    explicit BudgetWindow(AppContext& context, QWidget* parent = nullptr);
    ~BudgetWindow() override;

    // The inputs as they will be written to SizeBudget.ini.
    const budget::BudgetSettings& record() const { return m_record; }

    // The contents' size, or the screen's where that is less (the rest scrolls).
    QSize sizeHint() const override;

#ifdef QUORVEL_MEDIA
    // Reads a movie on a worker thread and fills the inputs it gives (OpenSource and a dropped file).
    void openSource(const QString& path);
    bool readingSource() const;

signals:
    // The movie has been read (or could not be) and the figures follow it.
    void sourceRead();
    // A source track's loudness has been measured (or its measurement failed).
    void loudnessMeasured();
#endif

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
#ifdef QUORVEL_MEDIA
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
#endif

private:
    void buildControls();
    void layOut();
    void bindEvents();
    void load();

    budget::BudgetFields readFields() const;
    void writeResults(const budget::BudgetFields& fields); // the figures, the unit captions, the command line
    void recompute();

    // The input fields' events come from the field table; the running time's from RunningTimeFields.
    void TargetUnit_Click(); // converts the typed sizes to the new unit
    void CopyCommand_Click();
#ifdef QUORVEL_MEDIA
    void OpenSource_Click();
    // Each row's source list becomes the file's audio tracks (a row past them takes the last one).
    void showSourceTracks(const std::vector<std::string>& labels, budget::BudgetFields& fields);
    std::unique_ptr<media::ProbeWorker> m_probe; // reads the movie OpenSource chose
    QPushButton* m_openSource = nullptr;         // OpenSource
    QLabel* m_sourceInfo = nullptr;              // SourceInfo: what was read from the movie
    // The loudness targets: each source track is measured once, on a thread of its own, and kept.
    void applyLoudness(budget::BudgetFields& fields);
    void measureLoudnessOf(int sourceTrack);
    void stopLoudness();
    QString m_sourceText;
    std::map<int, LoudnessResult> m_loudness; // by source track, from 0
    std::thread m_loudnessThread;
    std::atomic<bool> m_loudnessAbort{false};
    int m_measuring = -1; // the source track being measured
    std::string m_loudnessNotice;
#endif
    std::array<QComboBox*, budget::kMaxAudioTracks> m_audioLoudness{}; // ALoud(0) to ALoud(7)

    AppContext& m_context;
    budget::BudgetSettings m_record;
    std::unique_ptr<FieldTable<budget::BudgetFields>> m_fields; // every input field but the running time
    keyed::OtherLines m_otherSettingsLines; // other versions' lines of the window's file, saved with it
    bool m_settingsFileKept = false;        // the file could not be used and is left as it is
    SpinButtons* m_spins = nullptr;
    RunningTimeFields* m_runningTime = nullptr; // Time1, Time2, Time3 and their events
    double m_lengthMinutes = 0;                 // the running time, any from a second (0 while typed)
    std::string m_sourcePath;                   // the opened movie, which the command reads (empty: none)
    int m_sourceSubtitles = 0;                  // its subtitle streams
    QScrollArea* m_scroll = nullptr;            // BudgetScroll: every control, scrolled on a small screen
    bool m_sized = false;                       // the first showing has sized the window

    // The controls, named by what they show; the comment gives each one's objectName.
    QGroupBox* m_movieFrame = nullptr;                                 // MovieF
    QLineEdit* m_hours = nullptr;                                      // Time1
    QLineEdit* m_minutes = nullptr;                                    // Time2
    QLineEdit* m_seconds = nullptr;                                    // Time3
    QComboBox* m_frameRate = nullptr;                                  // FrameRate
    QGroupBox* m_targetFrame = nullptr;                                // TargetF
    QComboBox* m_target = nullptr;                                     // Target: a preset or a typed size
    QComboBox* m_targetUnit = nullptr;                                 // TargetUnit: the typed size's unit
    QLineEdit* m_parts = nullptr;                                      // Parts
    QPushButton* m_partsDown = nullptr;                                // PartsM
    QPushButton* m_partsUp = nullptr;                                  // PartsP
    QLineEdit* m_margin = nullptr;                                     // Margin
    QPushButton* m_marginDown = nullptr;                               // MarginM
    QPushButton* m_marginUp = nullptr;                                 // MarginP
    QGroupBox* m_containerFrame = nullptr;                             // ContainerF
    QComboBox* m_container = nullptr;                                  // Container
    QCheckBox* m_bFrames = nullptr;                                    // BFrames
    QLineEdit* m_keyInterval = nullptr;                                // KeyInt
    QGroupBox* m_audioFrame = nullptr;                                 // AudioF
    QLabel* m_passthroughHeader = nullptr;                             // ASizeHeader: names the sizes' unit
    std::array<QComboBox*, budget::kMaxAudioTracks> m_audioCodecs{};   // ACodec(0) to ACodec(7)
    std::array<QComboBox*, budget::kMaxAudioTracks> m_audioSources{};  // ASource(0) to ASource(7)
    std::array<QComboBox*, budget::kMaxAudioTracks> m_audioChannels{}; // AChannels(0) to AChannels(7)
    std::array<QLineEdit*, budget::kMaxAudioTracks> m_audioRates{};    // ARate(0) to ARate(7), kbps
    std::array<QLineEdit*, budget::kMaxAudioTracks> m_audioSizes{};    // ASize(0) to ASize(7), passed through
    QLabel* m_extrasCaption = nullptr;                                 // ExtrasLabel: names the sizes' unit
    QLineEdit* m_extras = nullptr;                                     // Extras
    QPushButton* m_extrasDown = nullptr;                               // ExtrasM
    QPushButton* m_extrasUp = nullptr;                                 // ExtrasP
    QGroupBox* m_videoFrame = nullptr;                                 // VideoF
    QLineEdit* m_width = nullptr;                                      // Width
    QLineEdit* m_height = nullptr;                                     // Height
    QComboBox* m_codec = nullptr;                                      // Codec
    QGroupBox* m_resultFrame = nullptr;                                // ResultF
    QLineEdit* m_videoBitrate = nullptr;                               // VBitrate: whole kbps
    QLabel* m_videoSize = nullptr;                                     // VSize
    QLabel* m_audioTotal = nullptr;                                    // ATotal
    QLabel* m_overhead = nullptr;                                      // Overhead
    QLabel* m_total = nullptr;                                         // Total
    QLabel* m_bitsPerPixel = nullptr;                                  // Bpp
    QLabel* m_quality = nullptr;                                       // Quality
    QLabel* m_notice = nullptr;                                        // Notice: why there is no budget or command
    QPlainTextEdit* m_command = nullptr;                               // Command
    QPushButton* m_copyCommand = nullptr;                              // CopyCommand
};
