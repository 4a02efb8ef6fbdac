// The Size Budget window reading its source: a movie dropped on it fills the running time, frame
// rate, picture size and codec, one passed-through audio row per audio stream at the stream's exact
// size and the subtitles' bytes as extras, says what it read in SourceInfo, and its own two-pass
// command, run on that movie, lands within 1 % of the target.
#include "calc/budget/budget_window.h"

#include "media_tool_files.h"
#include "ui_test_support.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QUrl>

#include <filesystem>
#include <fstream>

namespace {

using namespace ui_test;
namespace fs = std::filesystem;

class BudgetSourceTest : public WindowFixture<BudgetWindow> {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        context.appPath = folder.path();
    }
    // Drops the file on the window as a file manager does, and waits until it has been read.
    void drop(const std::string& path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        QSignalSpy read(window.data(), &BudgetWindow::sourceRead);
        const QPoint at = window->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &dropped);
        EXPECT_TRUE(window->readingSource());
        ASSERT_TRUE(read.wait(60000)) << "the file was not read";
        EXPECT_FALSE(window->readingSource());
    }
    double number(const char* name) const
    {
        QString shown = text(name);
        shown.replace(QString::fromStdString(context.format.decimal), QStringLiteral("."));
        return shown.toDouble();
    }

    TempFolder folder{"quorvel-budget-source-"};
};

TEST_F(BudgetSourceTest, ADroppedMovieFillsTheInputsAndItsCommandLandsWithinOnePercent)
{
    media_test::MovieRecipe recipe;
    recipe.seconds = 60;
    recipe.videoBitrate = "400k";
    recipe.size = "320x180";
    recipe.secondAudio = "ac3 -b:a 192k";
    recipe.subtitles = "srt";
    const std::string movie = media_test::writeMovie(folder, "movie.mkv", recipe);
    const auto reference = media_test::ffprobeStreams(folder, movie);

    window = openActive<BudgetWindow>("SizeBudget");
    drop(movie);
    EXPECT_EQ(text("SourceInfo"), QString::fromUtf8("movie.mkv: 1:00, 25 fps, 320\u00d7180, 2 audio, 1 subtitle"));
    EXPECT_EQ(text("Time1"), QStringLiteral("0"));
    EXPECT_EQ(text("Time2"), QStringLiteral("1"));
    EXPECT_EQ(number("Time3"), 0);
    EXPECT_EQ(text("FrameRate"), QStringLiteral("25"));
    EXPECT_EQ(text("Width"), QStringLiteral("320"));
    EXPECT_EQ(text("Height"), QStringLiteral("180"));
    EXPECT_EQ(list("Codec")->currentText(), QStringLiteral("H.264"));

    // The rows in the file's order, at the streams' exact sizes in MB; the subtitles as extras.
    std::vector<double> audio;
    double subtitles = 0;
    for (const auto& [index, stream] : reference) {
        if (stream.kind == "audio")
            audio.push_back(static_cast<double>(stream.bytes));
        else if (stream.kind == "subtitle")
            subtitles += static_cast<double>(stream.bytes);
    }
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_EQ(list("ACodec(0)")->currentText(), QStringLiteral("AAC"));
    EXPECT_EQ(list("ACodec(1)")->currentText(), QStringLiteral("AC-3"));
    EXPECT_NEAR(number("ASize(0)") * 1e6, audio[0], 1);
    EXPECT_NEAR(number("ASize(1)") * 1e6, audio[1], 1);
    EXPECT_TRUE(text("ASize(2)").isEmpty());
    EXPECT_NEAR(number("Extras") * 1e6, subtitles, 1);

    // A 4 MB target with no margin; the window's command run on the movie.
    typeOver(list("Target"), QStringLiteral("4"));
    typeOver(field("Margin"), QStringLiteral("0"));
    std::string command = find<QPlainTextEdit>("Command")->toPlainText().toStdString();
    ASSERT_FALSE(command.empty()) << text("Notice").toStdString();
    EXPECT_NE(command.find("-i " + media_test::quoted(movie) + " "), std::string::npos) << command;
    EXPECT_EQ(command.find("input.mkv"), std::string::npos) << command;
    const std::string output = folder.file("encoded.mkv");
    const std::string from = "output.mkv";
    const auto at = command.find(from);
    ASSERT_NE(at, std::string::npos) << command;
    command.replace(at, from.size(), media_test::quoted(output));
    const std::string log = folder.file("encode.log");
    ASSERT_TRUE(media_test::run("cd " + media_test::quoted(folder.path().string()) + " && (" + command + ") > " +
                                media_test::quoted(log) + " 2>&1"))
        << command << "\n"
        << media_test::readText(log);
    const double written = static_cast<double>(fs::file_size(output));
    RecordProperty("written_bytes", std::to_string(static_cast<long long>(written)));
    EXPECT_NEAR(written, 4e6, 0.01 * 4e6) << command;
}

TEST_F(BudgetSourceTest, AFileThatIsNoMovieIsNamedAndTheInputsStay)
{
    const std::string notes = folder.file("notes.mkv");
    std::ofstream(notes) << "only words";
    window = openActive<BudgetWindow>("SizeBudget");
    const QString before = text("ASize(0)") + text("Time2") + text("FrameRate");
    drop(notes);
    EXPECT_TRUE(text("SourceInfo").startsWith(QString::fromStdString(notes + ": not a movie")))
        << text("SourceInfo").toStdString();
    EXPECT_EQ(text("ASize(0)") + text("Time2") + text("FrameRate"), before);
}

// Bytes under a megabyte as a field shows them in MB: "0,000013" (no trailing zeros).
QString megabytesText(std::uint64_t bytes, const std::string& decimal)
{
    QString digits = QStringLiteral("%1").arg(bytes, 6, 10, QLatin1Char('0'));
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    return QStringLiteral("0") + QString::fromStdString(decimal) + digits;
}

TEST_F(BudgetSourceTest, TinyTracksShowInPlainDecimalsAndTheCommandReadsTheMovie)
{
    media_test::MovieRecipe recipe;
    recipe.seconds = 2; // one cue: a subtitle track of a few bytes
    recipe.subtitles = "srt";
    recipe.audio = "aac -b:a 32k";
    const std::string movie = media_test::writeMovie(folder, "Bob's clip.mkv", recipe);
    std::uint64_t audio = 0;
    std::uint64_t subtitles = 0;
    for (const auto& [index, stream] : media_test::ffprobeStreams(folder, movie)) {
        if (stream.kind == "audio")
            audio += stream.bytes;
        else if (stream.kind == "subtitle")
            subtitles += stream.bytes;
    }
    ASSERT_LT(subtitles, 100u);
    ASSERT_LT(audio, 1000000u);

    window = openActive<BudgetWindow>("SizeBudget");
    drop(movie);
    EXPECT_EQ(text("Extras"), megabytesText(subtitles, context.format.decimal));
    EXPECT_EQ(text("ASize(0)"), megabytesText(audio, context.format.decimal));
    typeOver(list("Target"), QStringLiteral("1"));
    const std::string command = find<QPlainTextEdit>("Command")->toPlainText().toStdString();
    ASSERT_FALSE(command.empty()) << text("Notice").toStdString();
    EXPECT_EQ(command.find("ffmpeg -y -i " + media_test::quoted(movie) + " "), 0u) << command;
    EXPECT_NE(command.find(" -map 0:s? "), std::string::npos) << command;
    EXPECT_NE(command.find(" -c:s copy "), std::string::npos) << command;
}

TEST_F(BudgetSourceTest, AFileWithoutVideoIsNamedAndTheInputsStay)
{
    const std::string tone = folder.file("tone.wav");
    ASSERT_TRUE(media_test::run("ffmpeg -v error -y -f lavfi -i sine=duration=1 " + media_test::quoted(tone)));
    window = openActive<BudgetWindow>("SizeBudget");
    const auto inputs = [this] {
        return text("ASize(0)") + text("Time1") + text("Time2") + text("FrameRate") + text("Extras") + text("Width") +
               list("ACodec(0)")->currentText();
    };
    const QString before = inputs();
    const QString command = find<QPlainTextEdit>("Command")->toPlainText();
    drop(tone);
    EXPECT_EQ(text("SourceInfo"), QStringLiteral("tone.wav has no video stream"));
    EXPECT_EQ(inputs(), before);
    EXPECT_EQ(find<QPlainTextEdit>("Command")->toPlainText(), command);
}

} // namespace
