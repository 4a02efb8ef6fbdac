// The Split Plan window through its controls: a movie dropped on it is read on the worker thread,
// the table shows the plan, the command it shows (run by the test) writes parts that fit the cap
// typed into SplitCap, the parts mode plans equal parts, a file that is no movie is named with what
// went wrong, and the inputs come back from SplitPlan.ini.
#include "calc/splitplan/split_plan_window.h"

#include "media/media_tool_files.h"
#include "ui_test_support.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QUrl>

#include <filesystem>
#include <fstream>

namespace {

using namespace ui_test;
namespace fs = std::filesystem;

// The movie every test reads: 60 s, a key frame every 0.48 s, AAC audio and subtitles.
class SplitPlanWindowTest : public WindowFixture<SplitPlanWindow> {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new TempFolder("quorvel-splitwin-");
        media_test::MovieRecipe recipe;
        recipe.seconds = 60;
        recipe.keyInterval = 12;
        recipe.videoBitrate = "400k";
        recipe.size = "192x108";
        recipe.subtitles = "srt";
        s_movie = media_test::writeMovie(*s_folder, "movie.mkv", recipe);
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }
    void SetUp() override
    {
        WindowFixture::SetUp();
        context.appPath = s_folder->path() / ("settings-" + std::to_string(++s_run));
        fs::create_directories(context.appPath);
    }

    void open() { window = openActive<SplitPlanWindow>("SplitPlan"); }

    // Drops the file on the window as a file manager does, and waits until it has been read.
    void drop(const std::string& path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        QSignalSpy read(window.data(), &SplitPlanWindow::sourceRead);
        const QPoint at = window->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &dropped);
        EXPECT_TRUE(window->reading());
        ASSERT_TRUE(read.wait(60000)) << "the file was not read";
        EXPECT_FALSE(window->reading());
    }

    QTableWidget* table() const { return find<QTableWidget>("PartsTable"); }
    QString command() const { return find<QPlainTextEdit>("SplitCommand")->toPlainText(); }
    QString cellText(int row, int column) const { return table()->item(row, column)->text(); }

    static TempFolder* s_folder;
    static std::string s_movie;
    static int s_run;
};
TempFolder* SplitPlanWindowTest::s_folder = nullptr;
std::string SplitPlanWindowTest::s_movie;
int SplitPlanWindowTest::s_run = 0;

TEST_F(SplitPlanWindowTest, ADroppedMovieIsPlannedUnderTheTypedCapAndItsCommandWritesPartsThatFit)
{
    open();
    drop(s_movie);
    EXPECT_EQ(text("SplitSourceInfo"), QString::fromUtf8("movie.mkv: 1:00, 25 fps, 192\u00d7108, 1 audio, 1 subtitle"));

    // A typed cap of 0.9 MB (the user's decimal sign), in MB.
    find<QComboBox>("SplitCapUnit")->setFocus();
    QTest::keyClick(find<QComboBox>("SplitCapUnit"), Qt::Key_Home);
    typeOver(list("SplitCap"),
             QStringLiteral("0") + QString::fromStdString(context.format.decimal) + QStringLiteral("9"));
    const double cap = 0.9e6;
    const splitplan::Plan& plan = window->plan();
    ASSERT_TRUE(plan.planned) << plan.message;
    EXPECT_EQ(plan.capBytes, cap);
    ASSERT_GE(plan.parts.size(), 3u);
    ASSERT_EQ(table()->rowCount(), static_cast<int>(plan.parts.size()));
    for (int row = 0; row < table()->rowCount(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(cellText(row, 0), QString::number(row + 1));
        EXPECT_LE(cellText(row, 5).toDouble(), cap * 0.99);
        EXPECT_EQ(cellText(row, 4), QString::number(plan.parts[static_cast<std::size_t>(row)].frames));
    }
    EXPECT_EQ(cellText(0, 1),
              QStringLiteral("0:00") + QString::fromStdString(context.format.decimal) + QStringLiteral("000"));
    EXPECT_TRUE(text("SplitShare").startsWith(QStringLiteral("Largest part: 9"))) << text("SplitShare").toStdString();
    EXPECT_TRUE(text("SplitMessage").isEmpty());

    // Written by mkvmerge, as the window's command says; mkvmerge numbers the parts itself.
    ASSERT_TRUE(command().startsWith(QStringLiteral("mkvmerge -o ")));
    const std::string log = s_folder->file("mkvmerge.log");
    const int status = std::system((command().toStdString() + " > " + media_test::quoted(log) + " 2>&1").c_str());
    ASSERT_TRUE(status == 0 || WEXITSTATUS(status) == 1) << media_test::readText(log);
    for (std::size_t i = 0; i < plan.parts.size(); ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "movie-part-%03zu.mkv", i + 1);
        const auto size = fs::file_size(s_folder->file(name));
        EXPECT_LE(size, static_cast<std::uintmax_t>(cap)) << name;
        if (i + 1 < plan.parts.size()) {
            EXPECT_GE(static_cast<double>(size), 0.95 * cap) << name;
        }
        fs::remove(s_folder->file(name));
    }

    // Copy puts the command on the clipboard.
    QTest::mouseClick(button("CopySplitCommand"), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), command());
}

TEST_F(SplitPlanWindowTest, PartsModeGivesEqualPartsAndTheFfmpegCommand)
{
    open();
    drop(s_movie);
    list("SplitMode")->setFocus();
    QTest::keyClick(list("SplitMode"), Qt::Key_End);
    EXPECT_FALSE(list("SplitCap")->isEnabled());
    typeOver(field("SplitParts"), QStringLiteral("3"));
    list("SplitTool")->setFocus();
    QTest::keyClick(list("SplitTool"), Qt::Key_End);

    ASSERT_EQ(table()->rowCount(), 3);
    double smallest = 1e18;
    double largest = 0;
    for (int row = 0; row < 3; ++row) {
        smallest = std::min(smallest, cellText(row, 5).toDouble());
        largest = std::max(largest, cellText(row, 5).toDouble());
    }
    EXPECT_LE(largest - smallest, 0.05 * largest);
    EXPECT_TRUE(text("SplitShare").startsWith(QStringLiteral("Largest part: 10"))) << text("SplitShare").toStdString();
    EXPECT_TRUE(command().startsWith(QStringLiteral("ffmpeg -i ") + QString::fromStdString(s_movie) +
                                     QStringLiteral(" -map 0 -c copy -f segment -segment_times ")))
        << command().toStdString();
    EXPECT_TRUE(command().endsWith(QStringLiteral(" -reset_timestamps 1 ") +
                                   QString::fromStdString(s_folder->file("movie-part%03d.mkv"))));

    // The inputs are written on closing and read by the next window.
    window->close();
    closeWindows(context);
    const std::string saved = media_test::readText((context.appPath / "SplitPlan.ini").string());
    for (const char* line : {"SplitMode=1\r\n", "SplitParts=3\r\n", "SplitTool=1\r\n"})
        EXPECT_NE(saved.find(line), std::string::npos) << line << " in " << saved;
    open();
    EXPECT_EQ(list("SplitMode")->currentIndex(), 1);
    EXPECT_EQ(text("SplitParts"), QStringLiteral("3"));
    EXPECT_EQ(list("SplitTool")->currentText(), QStringLiteral("ffmpeg"));
    EXPECT_EQ(table()->rowCount(), 0) << "no movie read yet";
}

TEST_F(SplitPlanWindowTest, AFileThatIsNoMovieIsNamedWithWhatWentWrong)
{
    const std::string notes = s_folder->file("notes.mkv");
    std::ofstream(notes) << "only words";
    open();
    drop(notes);
    EXPECT_EQ(text("SplitSourceInfo").toStdString(),
              notes + ": not a movie or audio file that can be read (Invalid data found when processing input)");
    EXPECT_EQ(table()->rowCount(), 0);
    EXPECT_TRUE(command().isEmpty());
    EXPECT_FALSE(button("CopySplitCommand")->isEnabled());
    EXPECT_TRUE(button("OpenSplitSource")->isEnabled());
}

TEST_F(SplitPlanWindowTest, AGroupOfPicturesOverTheCapIsReportedInsteadOfAPlan)
{
    open();
    drop(s_movie);
    typeOver(list("SplitCap"),
             QStringLiteral("0") + QString::fromStdString(context.format.decimal) + QStringLiteral("01"));
    EXPECT_EQ(table()->rowCount(), 0);
    EXPECT_TRUE(text("SplitMessage").startsWith(QStringLiteral("the group of pictures at 0:00 needs ")))
        << text("SplitMessage").toStdString();
    EXPECT_TRUE(command().isEmpty());
}

} // namespace
