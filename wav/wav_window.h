#pragma once
// The WAV normalizer window (objectName WavNorm): open a PCM or float WAV file, scan it for its peaks
// (shown as numbers, in dBFS and as a picture of the track), and normalize it in place or into a
// target file, with progress, remaining time and abort. It keeps its
// options in Settings at once (AutoNorm, RemFolders, OverwriteSource, NormPercent, Tolerance,
// MultiBuffer, LastSource, TargetPath). The scan and the normalization run on the worker thread of
// a WavPassRunner (wav/wav_pass_runner.h), which reports at the engine's check points; the window
// shows percentage, bar and remaining time, and shows each pass's end in passEnded(). No recompute
// routine: each button runs its pass. A WAV file dropped onto the window is opened as Open WAV
// opens a chosen one.

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "wav/loudness.h"
#include "wav/loudness_settings.h"
#include "wav/normalize.h"
#include "wav/peak_scan.h"
#include "wav/wav_pass_runner.h"

template <class Fields>
class FieldTable;

// The option boxes as their field table mirrors them; each member takes its control's objectName.
struct WavOptions {
    bool Mbuffer = true;
    bool AutoNorm = false;
    bool RemFolders = true;
};

class QCheckBox;
class QComboBox;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class TrackOverview;
struct AppContext;

// What the open or save dialog is asked; a test hook answers it instead of a dialog.
struct WavDialogRequest {
    bool save = false;
    QString title;
    QString filter;   // Qt form: "WAV files (*.wav);;All Files (*.*)"
    QString fileName; // the preset name
};
// The chosen path, or an empty text for a cancelled dialog.
using WavDialogHook = std::function<QString(const WavDialogRequest&)>;

class WavWindow : public QWidget {
    Q_OBJECT
public:
    explicit WavWindow(AppContext& context, QWidget* parent = nullptr);
    ~WavWindow() override;

    // Tests answer the file dialogs through this hook; an empty hook shows real dialogs.
    static void setDialogHook(WavDialogHook hook);
    // Tests give the passes their own clock (seconds, read on the worker thread); empty: the steady clock.
    static void setPassClock(std::function<double()> clock);

    // True while a scan or a normalization runs.
    bool passRunning() const { return m_runner.busy(); }
    // The running pass, for tests that must see it stand at its gate.
    WavPassRunner& passRunner() { return m_runner; }

    // The one WAV file a drag carries (a local file named *.wav, in any case), or an empty text when
    // it carries anything else or a pass is running.
    QString droppableWavFile(const QMimeData* data) const;

protected:
    // During a normalization the Abort question comes first, and No keeps the window open.
    void closeEvent(QCloseEvent* event) override;
    // A WAV file dropped onto the window is opened as Open WAV opens the file chosen in its dialog.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildControls();
    void layOut();
    void bindEvents();
    void load();

    // The option boxes are rows of a field table (optionRows in the .cpp); a click on any of them
    // stores all three.
    void storeOptions();

    // The handlers, in the order of the controls (objectName and event after each).
    void toleranceMoved();                    // Toler moved
    void outputChosen(int index);             // Output(index) clicked
    bool chooseTarget();                      // Target clicked: the save dialog; true when a path was chosen
    void percentageChanged();                 // PercNorm changed: its own rule, so no table row (repaired at
                                              // once, the sign kept, held at 100)
    void scanForPeaks();                      // btnScan clicked
    void openWav();                           // btnOpen clicked
    void openChosenFile(const QString& path); // after Open WAV's dialog or a drop: inspect and show
    void normalize();                         // btnNorm clicked
    // The normalization with a gain already chosen (the peaks' one, or another rule's): the
    // tolerance notice, the target and in-place questions, then the pass.
    void normalizeWithGain(const GainDecision& decision);
    void abortPass();               // Cancel clicked
    void normModeChosen(int index); // NormMode(index) clicked
    void loudnessFieldsChanged();   // LoudTarget or TPCeiling edited: stored at once

    // Loudness mode: the gain to the target, or the "cannot reach" question with its choice.
    bool loudnessMode() const;
    void normalizeToLoudness();
    void showLoudness(const std::optional<LoudnessResult>& result);
    void storeLoudnessSettings();
    // Each mode shows only the controls that act in it.
    void showModeControls(bool loudness);
    // The dashed level lines of the picture: the "Normalize to" percentage, or in loudness mode the
    // level the largest sample reaches with the loudness gain (none without a loudness).
    void showLevelLines();

    // The steps shared by the passes.
    void showFileControls(bool visible);
    void showPeakLabels(bool visible);
    void showProgressControls();
    void resetProgressControls();
    void showProgress(const ProgressReport& report);
    void setPassButtonsEnabled(bool enabled);
    void beginPass(const QString& status); // Status, Abort with the focus, progress shown, buttons off
    void endPass();                        // progress reset, Abort hidden, Status empty, buttons on
    void cleanUpNormalize(bool keepScan);  // keepScan: the peaks and Normalize stay
    QString askDialog(const WavDialogRequest& request);
    void notice(const QString& text);   // an OK box, counted as open
    bool question(const QString& text); // a Yes/No box, counted as open; true for Yes

    // The running pass.
    WavPassRunner::Listener passListener();
    void passEnded(); // the runner said the pass has ended: its outcome is shown
    void scanEnded(const ScanResult& result, const std::optional<LoudnessResult>& loudness = std::nullopt);
    void normalizeEnded(const NormalizeResult& result);
    // The Abort question during a normalization, with the pass held at its next check point while
    // it is open. True on Yes (the pass stops) and when the pass ended meanwhile.
    bool askAbortQuestion();

    AppContext& m_context;
    std::unique_ptr<FieldTable<WavOptions>> m_options;
    QString m_dialogFileName; // the name last used in either dialog

    WavPassRunner m_runner;
    int m_boxesOpen = 0;             // message boxes or dialogs of this window now open
    ScanResult m_lastScan;           // the peaks as the last scan found them (labels round float peaks)
    bool m_peaksOfWholeFile = false; // the peaks shown come from a scan that read the whole file
    struct RunningNormalization {
        double amplification = 100;
        bool multiBuffer = true;
        bool inPlace = true;
        std::string outputName; // the file written, as the abort question names it
    };
    RunningNormalization m_running;
    float m_scanThroughput = 0;
    LoudnessSettings m_loudnessSettings;
    keyed::OtherLines m_loudnessOtherLines;       // lines of other versions, written back
    bool m_loudnessFileKept = false;              // a file that could not be read is left as it is
    std::optional<LoudnessResult> m_lastLoudness; // of the last whole scan in loudness mode

    // The controls, named by meaning; the comment gives each one's objectName.
    QGroupBox* m_optionsFrame = nullptr;    // Frame3
    QCheckBox* m_multiBuffer = nullptr;     // Mbuffer
    QCheckBox* m_autoNormalize = nullptr;   // AutoNorm
    QCheckBox* m_rememberFolders = nullptr; // RemFolders
    QSlider* m_tolerance = nullptr;         // Toler
    QLabel* m_toleranceValue = nullptr;     // TolerTxt
    QLabel* m_toleranceCaption = nullptr;   // Label4
    QGroupBox* m_outputFrame = nullptr;     // Frame2
    QRadioButton* m_outputMode[2] = {nullptr, nullptr};
    QPushButton* m_browseTarget = nullptr; // Target
    QLabel* m_targetFile = nullptr;        // TargetFile
    QGroupBox* m_infoFrame = nullptr;      // Frame1
    QLabel* m_sampleRate = nullptr;        // WavInfo2
    QLabel* m_sampleFormat = nullptr;      // WavInfo3
    QLabel* m_channelMode = nullptr;       // WavInfo4
    QLabel* m_duration = nullptr;          // WavInfo5
    QLabel* m_fileName = nullptr;          // WavInfo1
    QLineEdit* m_percent = nullptr;        // PercNorm
    QPushButton* m_scanButton = nullptr;
    QProgressBar* m_progressBar = nullptr; // ProgBar
    QPushButton* m_openButton = nullptr;
    QPushButton* m_normalizeButton = nullptr;
    QPushButton* m_abortButton = nullptr; // Cancel
    QLabel* m_remainingTime = nullptr;    // ETA2
    QLabel* m_remainingCaption = nullptr; // ETA1
    QLabel* m_status = nullptr;           // Status
    QLabel* m_percentCaption = nullptr;   // Label3
    QLabel* m_percentUnit = nullptr;      // Label2
    QLabel* m_peaksCaption = nullptr;     // Label1
    QLabel* m_progressPercent = nullptr;  // Perc
    QLabel* m_minPeak = nullptr;          // MinV
    QLabel* m_maxPeak = nullptr;          // MaxV
    QRadioButton* m_normMode[2] = {};     // NormMode(0) Peak, NormMode(1) Loudness
    QComboBox* m_loudTarget = nullptr;    // LoudTarget
    QLineEdit* m_ceiling = nullptr;       // TPCeiling
    QLabel* m_ceilingUnit = nullptr;      // "dBTP" after TPCeiling
    QLabel* m_loudIntegrated = nullptr;   // LoudI
    QLabel* m_loudRange = nullptr;        // LoudRange
    QLabel* m_truePeak = nullptr;         // TruePeak
    QLabel* m_peakLevel = nullptr;        // PeakLevel: the larger peak in dBFS
    TrackOverview* m_overview = nullptr;  // Overview: the picture of the track after a scan
};
