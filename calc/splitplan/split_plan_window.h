#pragma once
// SplitPlan, "Split Plan": where to cut a movie at its key frames so that every part stays under a
// size cap (a FAT32 file, a CD, a DVD, an upload limit, a typed size), or into equal parts, with the
// mkvmerge or ffmpeg command that writes them by copying. A file opened with OpenSplitSource or
// dropped on the window is read on a worker thread (progress and abort in the window); the plan is
// made from its real packets. The inputs live in SplitPlan.ini beside Quorvel.ini: read when the
// window opens, written when it closes. recompute() plans again from the field texts.

#include "calc/splitplan/split_plan.h"
#include "calc/splitplan/split_plan_settings.h"
#include "media/media_info.h"

#include <QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
namespace media {
class ProbeWorker;
}
template <class Fields>
class FieldTable;
struct AppContext;

class SplitPlanWindow : public QWidget {
    Q_OBJECT
public:
    explicit SplitPlanWindow(AppContext& context, QWidget* parent = nullptr);
    ~SplitPlanWindow() override;

    // Reads the movie on the worker thread and plans once it is read (the open button and a drop).
    void openSource(const QString& path);
    bool reading() const;
    const splitplan::Plan& plan() const { return m_plan; }
    const splitplan::SplitSettings& record() const { return m_record; }

signals:
    // The file has been read (or could not be): the plan and the texts are up to date.
    void sourceRead();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildControls();
    void layOut();
    void bindEvents();
    void load();
    void recompute();
    void showPlan();
    void sourceEnded();

    // The fields' events come from the field table.
    void OpenSplitSource_Click();
    void SplitAbort_Click();
    void CopySplitCommand_Click();

    AppContext& m_context;
    splitplan::SplitSettings m_record;
    keyed::OtherLines m_otherSettingsLines;
    bool m_settingsFileKept = false;
    std::unique_ptr<FieldTable<splitplan::SplitFields>> m_fields;
    std::unique_ptr<media::ProbeWorker> m_probe;
    std::optional<media::MediaInfo> m_source;
    splitplan::Plan m_plan;

    // The controls, named by what they show; the comment gives each one's objectName.
    QPushButton* m_open = nullptr;        // OpenSplitSource
    QLabel* m_sourceInfo = nullptr;       // SplitSourceInfo: what was read, or why nothing could be
    QProgressBar* m_progress = nullptr;   // SplitProgress
    QPushButton* m_abort = nullptr;       // SplitAbort
    QComboBox* m_mode = nullptr;          // SplitMode: under a cap, or "parts"
    QComboBox* m_cap = nullptr;           // SplitCap: a preset or a typed size
    QComboBox* m_capUnit = nullptr;       // SplitCapUnit
    QLineEdit* m_parts = nullptr;         // SplitParts
    QComboBox* m_tool = nullptr;          // SplitTool
    QTableWidget* m_partsTable = nullptr; // PartsTable
    QLabel* m_share = nullptr;            // SplitShare: the largest part's share of the cap
    QLabel* m_message = nullptr;          // SplitMessage: why there is no plan
    QPlainTextEdit* m_command = nullptr;  // SplitCommand
    QPushButton* m_copyCommand = nullptr; // CopySplitCommand
};
