// The program as the desktop and the command line see it: --help and --version, unknown arguments,
// its name and icon, and where the settings file lives (beside a copy of the program in a folder it
// can write or that already holds the file; otherwise in the user's configuration folder).
#include "cli/command_line.h"
#include "core/settings.h"
#include "platform/folder_access.h"
#include "shell/application.h"
#include "shell/build_info.h"

#include <QApplication>
#include <QIcon>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A folder of its own under the system's temporary folder, removed with the test.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::random_device random;
        m_path = fs::temp_directory_path() / ("quorvel-app-" + std::to_string(random()));
        fs::create_directories(m_path);
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// The line as the program's main() sees it: the command line's answer, or the windows.
struct LineAnswer {
    bool commandLine = false;
    int exitCode = 0;
    std::string out;
    std::string err;
};

LineAnswer answerTo(const std::vector<std::string>& arguments)
{
    LineAnswer answer;
    answer.commandLine = cli::startsCommandLine(arguments);
    if (!answer.commandLine)
        return answer;
    std::ostringstream out;
    std::ostringstream err;
    cli::Interruption interruption;
    cli::Session session(out, err, interruption);
    answer.exitCode = cli::runCommandLine(arguments, session);
    answer.out = out.str();
    answer.err = err.str();
    return answer;
}

TEST(CommandLine, HelpAndVersionAreAnsweredWherever)
{
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        bool answered;
        const char* startOfText;
    };
    const Row rows[] = {
        {"no argument starts the program", {"quorvel"}, false, ""},
        {"--version", {"quorvel", "--version"}, true, "Quorvel " QUORVEL_VERSION "\n"},
        {"--help", {"quorvel", "--help"}, true, "Quorvel " QUORVEL_VERSION ": calculators"},
        {"-h", {"/usr/bin/quorvel", "-h"}, true, "Quorvel " QUORVEL_VERSION ": calculators"},
        {"help wins over version", {"quorvel", "--version", "--help"}, true, "Quorvel " QUORVEL_VERSION ": calc"},
        {"behind a Qt option", {"quorvel", "-platform", "offscreen", "--version"}, true, "Quorvel "},
        {"a Qt option alone is left to Qt", {"quorvel", "-platform", "offscreen"}, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LineAnswer answer = answerTo(row.arguments);
        ASSERT_EQ(answer.commandLine, row.answered);
        if (!answer.commandLine)
            continue;
        EXPECT_EQ(answer.exitCode, 0);
        EXPECT_EQ(answer.out.rfind(row.startOfText, 0), 0u) << answer.out;
        EXPECT_EQ(answer.err, "");
    }
}

TEST(CommandLine, VersionIsTheProjectVersionOnOneLine)
{
    EXPECT_EQ(answerTo({"quorvel", "--version"}).out, "Quorvel 2.91\n");
}

TEST(CommandLine, HelpNamesBothOptionsAndTheSettingsFile)
{
    const LineAnswer answer = answerTo({"quorvel", "--help"});
    for (const char* part : {"--help", "--version", "Quorvel.ini", "budget", "Exit codes"})
        EXPECT_NE(answer.out.find(part), std::string::npos) << part;
}

TEST(CommandLine, AnArgumentThatIsNoSubcommandIsRefusedByName)
{
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        const char* named;
    };
    const Row rows[] = {
        {"a file name", {"quorvel", "movie.avi", "--x"}, "unknown subcommand 'movie.avi'"},
        {"a look-alike is not the option", {"quorvel", "--versions"}, "unknown option '--versions'"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LineAnswer answer = answerTo(row.arguments);
        ASSERT_TRUE(answer.commandLine);
        EXPECT_EQ(answer.exitCode, 2);
        EXPECT_EQ(answer.out, "");
        EXPECT_NE(answer.err.find(row.named), std::string::npos) << answer.err;
        EXPECT_NE(answer.err.find("--help"), std::string::npos) << answer.err;
        EXPECT_EQ(std::count(answer.err.begin(), answer.err.end(), '\n'), 1) << answer.err;
    }
}

TEST(SettingsLocation, TheCommandLineReadsTheFileTheWindowsWouldAndCreatesNothing)
{
    TemporaryFolder base;
    const fs::path program = base.path() / "program";
    const fs::path config = base.path() / "config";
    struct Row {
        const char* name;
        bool inProgram;
        bool inConfig;
        std::optional<fs::path> found;
    };
    const Row rows[] = {
        {"neither", false, false, std::nullopt},
        {"beside the program", true, false, program},
        {"beside the program wins", true, true, program},
        {"in the configuration folder", false, true, config},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(program);
        fs::remove_all(config);
        fs::create_directories(program);
        if (row.inProgram)
            std::ofstream(settingsPath(program)) << "x";
        if (row.inConfig) {
            fs::create_directories(config);
            std::ofstream(settingsPath(config)) << "x";
        }
        EXPECT_EQ(existingSettingsFolder({program, config, false}), row.found);
        EXPECT_EQ(fs::exists(config), row.inConfig) << "no folder is made";
        EXPECT_EQ(std::distance(fs::directory_iterator(program), fs::directory_iterator()), row.inProgram ? 1 : 0);
    }
}

TEST(Application, NameVersionDesktopFileAndIconAreSet)
{
    describeApplication();
    EXPECT_EQ(QApplication::applicationName(), "Quorvel");
    EXPECT_EQ(QApplication::applicationVersion(), QUORVEL_VERSION);
    EXPECT_EQ(QApplication::organizationDomain(), "quorvel.example.org");
    EXPECT_EQ(QApplication::desktopFileName(), "org.quorvel.Quorvel");
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    // Square at every size a window manager asks for (the wordmark would come out 16x6).
    for (int side : {16, 32, 48})
        EXPECT_EQ(icon.pixmap(QSize(side, side)).size(), QSize(side, side)) << side;
}

TEST(Application, ConfigurationFolderFollowsXdgConfigHome)
{
    TemporaryFolder config;
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path().string()));
    describeApplication();
    const SettingsPlaces places = runningProgramPlaces();
    if (before.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", before);
    EXPECT_EQ(places.configFolder, config.path() / "Quorvel");
    EXPECT_FALSE(places.installedTree); // a build folder has no installed menu entry beside it
}

// Folders the probe is asked about, and what it answers for each.
struct ProbeAnswers {
    std::vector<fs::path> writable;
    std::vector<fs::path> asked;
    bool operator()(const fs::path& folder)
    {
        asked.push_back(folder);
        return std::find(writable.begin(), writable.end(), folder) != writable.end();
    }
};

TEST(SettingsLocation, ProgramFolderWhenWritableOrHoldingTheFile)
{
    TemporaryFolder program;
    TemporaryFolder config;
    const fs::path configFolder = config.path() / "Quorvel";
    struct Row {
        const char* name;
        bool fileBesideProgram;
        bool programFolderWritable;
        bool installed;
        bool portable; // the file stays beside the program
    };
    const Row rows[] = {
        {"writable copy: beside the program", false, true, false, true},
        {"read-only copy: configuration folder", false, false, false, false},
        {"read-only copy that holds a file: beside it", true, false, false, true},
        {"installed, writable by this user: configuration folder", false, true, true, false},
        {"installed with a file beside it: that file", true, true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(settingsPath(program.path()));
        if (row.fileBesideProgram)
            std::ofstream(settingsPath(program.path())) << "1\r\n";
        ProbeAnswers probe;
        if (row.programFolderWritable)
            probe.writable.push_back(program.path());
        const SettingsPlaces places{program.path(), configFolder, row.installed};
        const fs::path chosen = settingsFolderFor(places, std::ref(probe));
        EXPECT_EQ(chosen, row.portable ? program.path() : configFolder);
    }
}

TEST(SettingsLocation, AReadOnlyFolderIsSeenAsSuch)
{
    TemporaryFolder folder;
    EXPECT_TRUE(CanCreateFilesIn(folder.path()));
    EXPECT_FALSE(CanCreateFilesIn(folder.path() / "missing"));
    std::ofstream(folder.path() / "plain-file") << "x";
    EXPECT_FALSE(CanCreateFilesIn(folder.path() / "plain-file"));
    fs::permissions(folder.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    if (CanCreateFilesIn(folder.path()))
        GTEST_SKIP() << "this user writes into folders without write permission (root); the installed-tree "
                        "test runs the program as another user for this case";
    const SettingsPlaces places{folder.path(), folder.path() / "config", false};
    EXPECT_EQ(settingsFolderFor(places, CanCreateFilesIn), folder.path() / "config");
}

TEST(SettingsLocation, TheConfigurationFolderIsMadeForTheFirstSave)
{
    TemporaryFolder program;
    TemporaryFolder config;
    const fs::path folder = config.path() / "deeper" / "Quorvel";
    const SettingsPlaces places{program.path(), folder, true};
    ASSERT_EQ(settingsFolderFor(places, CanCreateFilesIn), folder);
    Settings settings;
    resetSettings(settings);
    EXPECT_FALSE(writeSettings(settings, 1, folder));
    std::ifstream in(settingsPath(folder), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(bytes, settingsText(settings, 1));
}

} // namespace

TEST(Application, WithoutADisplayTheWindowsAreRefusedInOneLine)
{
    using Environment = std::vector<std::pair<std::string, std::string>>;
    struct Row {
        const char* name;
        Environment environment;
        std::vector<std::string> arguments;
        bool refused;
    };
    const Row rows[] = {
        {"nothing set", {}, {"quorvel"}, true},
        {"empty DISPLAY", {{"DISPLAY", ""}}, {"quorvel"}, true},
        {"X11", {{"DISPLAY", ":0"}}, {"quorvel"}, false},
        {"Wayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, {"quorvel"}, false},
        {"a platform in the environment", {{"QT_QPA_PLATFORM", "offscreen"}}, {"quorvel"}, false},
        {"a platform on the line", {}, {"quorvel", "-platform", "offscreen"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string message =
            missingDisplayMessage(row.arguments, [&](const char* name) -> std::optional<std::string> {
                for (const auto& [key, value] : row.environment) {
                    if (key == name)
                        return value;
                }
                return std::nullopt;
            });
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
        EXPECT_EQ(message, "");
#else
        EXPECT_EQ(!message.empty(), row.refused) << message;
        if (row.refused) {
            EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1);
            EXPECT_NE(message.find("xvfb-run"), std::string::npos);
        }
#endif
    }
}
