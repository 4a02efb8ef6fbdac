// The Size Budget window reading its source: a movie dropped on it fills the running time, frame
// rate, picture size and codec, one passed-through audio row per audio stream at the stream's exact
// size and the subtitles' bytes as extras, says what it read in SourceInfo, and its own two-pass
// command, run on that movie, lands within 1 % of the target.
#include "calc/budget/budget_window.h"
#include "media/audio_loudness.h"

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

TEST_F(BudgetSourceTest, EachRowsSourceListHoldsTheFilesAudioTracks)
{
    media_test::MovieRecipe recipe;
    recipe.seconds = 2;
    recipe.secondAudio = "ac3 -b:a 384k -ac:a:1 6 -metadata:s:a:1 language=eng";
    const std::string movie = media_test::writeMovie(folder, "tracks.mkv", recipe);

    window = openActive<BudgetWindow>("SizeBudget");
    ASSERT_EQ(list("ASource(0)")->count(), budget::kMaxAudioTracks); // plain numbers before a file is read
    drop(movie);
    const QStringList tracks{QStringLiteral("1: AAC stereo"), QStringLiteral("2: AC-3 5.1 eng")};
    for (int i = 0; i < budget::kMaxAudioTracks; ++i) {
        const QString name = QStringLiteral("ASource(%1)").arg(i);
        SCOPED_TRACE(name.toStdString());
        QComboBox* sources = list(name.toLatin1().constData());
        QStringList items;
        for (int k = 0; k < sources->count(); ++k)
            items << sources->itemText(k);
        EXPECT_EQ(items, tracks);
        // The file's rows take their own track; rows past the file's tracks the last one.
        EXPECT_EQ(sources->currentText(), tracks[std::min(i, 1)]);
    }
    // Choosing the first track for the second row maps it in the command.
    QComboBox* second = list("ASource(1)");
    second->setFocus();
    QTest::keyClick(second, Qt::Key_Up);
    EXPECT_EQ(second->currentText(), tracks[0]);
    typeOver(field("ASize(1)"), QString());
    typeOver(field("ARate(1)"), QStringLiteral("128"));
    const std::string command = find<QPlainTextEdit>("Command")->toPlainText().toStdString();
    EXPECT_EQ(command.find("-map 0:a:1"), std::string::npos) << command;
    EXPECT_NE(command.find("-map 0:a:0"), std::string::npos) << command;
}

TEST_F(BudgetSourceTest, ALoudnessTargetMeasuresTheSourceTrackAndItsGainReachesTheTarget)
{
    media_test::MovieRecipe recipe;
    recipe.seconds = 20;
    const std::string movie = media_test::writeMovie(folder, "loud.mkv", recipe);
    window = openActive<BudgetWindow>("SizeBudget");
    drop(movie);
    // The first row re-encoded at a rate, with a target: the source track is measured on a thread.
    typeOver(field("ASize(0)"), QString());
    typeOver(field("ARate(0)"), QStringLiteral("160"));
    QSignalSpy measured(window.data(), &BudgetWindow::loudnessMeasured);
    typeOver(list("ALoud(0)"), QStringLiteral("-23"));
    ASSERT_TRUE(measured.wait(60000)) << "the track was not measured";
    std::string command = find<QPlainTextEdit>("Command")->toPlainText().toStdString();
    const auto filter = command.find(" -filter:a:0 volume=");
    ASSERT_NE(filter, std::string::npos) << command << "\n" << text("Notice").toStdString();

    // The command's audio part, run on the movie, gives a track at the target.
    const auto audioStart = command.find(" -map 0:a:0");
    const auto audioEnd = command.rfind(" output.mkv");
    ASSERT_NE(audioStart, std::string::npos);
    ASSERT_NE(audioEnd, std::string::npos);
    const std::string audioPart = command.substr(audioStart, audioEnd - audioStart);
    const std::string encoded = folder.file("audio.mka");
    ASSERT_TRUE(media_test::run("ffmpeg -v error -y -i " + media_test::quoted(movie) + audioPart + " " +
                                media_test::quoted(encoded)))
        << audioPart;
    const media::AudioLoudnessResult result = media::measureAudioLoudness(encoded, 1);
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_EQ(result.tracks.size(), 1u);
    ASSERT_TRUE(result.tracks[0].figures.integrated);
    EXPECT_NEAR(*result.tracks[0].figures.integrated, -23.0, 0.5) << audioPart;

    // A target the true-peak ceiling does not allow: the engine's message, and no gain in the command.
    typeOver(list("ALoud(0)"),
             QStringLiteral("-0") + QString::fromStdString(context.format.decimal) + QStringLiteral("5"));
    EXPECT_TRUE(text("Notice").startsWith(QStringLiteral("Audio track 1: Cannot reach ")))
        << text("Notice").toStdString();
    EXPECT_TRUE(text("Notice").contains(QStringLiteral("above the ceiling of "))) << text("Notice").toStdString();
    command = find<QPlainTextEdit>("Command")->toPlainText().toStdString();
    EXPECT_EQ(command.find("volume="), std::string::npos) << command;
    // None: no gain.
    typeOver(list("ALoud(0)"), QStringLiteral("none"));
    command = find<QPlainTextEdit>("Command")->toPlainText().toStdString();
    EXPECT_EQ(command.find("volume="), std::string::npos) << command;
    EXPECT_FALSE(command.empty());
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
