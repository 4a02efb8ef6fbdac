#include "shell/application.h"

#include "core/settings.h"
#include "platform/folder_access.h"
#include "shell/build_info.h"
#include "shell/main_window.h"
#include "shell/splash_window.h"
#include "toolkit/app_context.h"
#include "toolkit/artwork.h"

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

const char* const kApplicationId = QUORVEL_APP_ID;

namespace {

std::filesystem::path toPath(const QString& folder)
{
    return std::filesystem::path(folder.toStdU16String());
}

const std::string kVersion = QUORVEL_VERSION;

} // namespace

namespace {

// The names that choose the configuration folder, for a core application object too.
void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
    QCoreApplication::setApplicationVersion(QString::fromStdString(kVersion));
    // The organisation is named by its domain only: a name would put the configuration folder one
    // level deeper (~/.config/<name>/Quorvel).
    QCoreApplication::setOrganizationDomain(QUrl(QStringLiteral(QUORVEL_MAKER_SITE)).host());
}

} // namespace

void describeApplication()
{
    nameApplication();
    QApplication::setDesktopFileName(QString::fromLatin1(kApplicationId));
    QApplication::setWindowIcon(artworkIcon(QStringLiteral("icon")));
}

void startProgram(AppContext& context, std::unique_ptr<MainWindow>& mainWindow)
{
    new SplashWindow(context, [&context, &mainWindow] { // shows itself and deletes itself when it closes
        // The splash closes right after this returns; the main window follows on the next turn of
        // the event loop.
        QTimer::singleShot(0, [&context, &mainWindow] {
            mainWindow = std::make_unique<MainWindow>(context);
            mainWindow->show();
        });
    });
}

std::filesystem::path settingsFolderFor(const SettingsPlaces& places, const FolderProbe& canCreateFiles)
{
    std::error_code error;
    if (std::filesystem::exists(settingsPath(places.programFolder), error))
        return places.programFolder;
    if (!places.installedTree && canCreateFiles(places.programFolder))
        return places.programFolder;
    // Made now for the start-up's first save; a failure shows in that save's message.
    std::filesystem::create_directories(places.configFolder, error);
    return places.configFolder;
}

SettingsPlaces runningProgramPlaces()
{
    SettingsPlaces places;
    const QString programFolder = QCoreApplication::applicationDirPath();
    places.programFolder = toPath(programFolder);
    places.configFolder = toPath(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    // QUORVEL_BIN_TO_DATA: the installed data folder as seen from the installed bin folder ("../share").
    const QString desktopFile = programFolder + QStringLiteral("/" QUORVEL_BIN_TO_DATA "/applications/") +
                                QString::fromLatin1(kApplicationId) + QStringLiteral(".desktop");
    places.installedTree = QFileInfo::exists(desktopFile);
    return places;
}

std::filesystem::path runningProgramSettingsFolder()
{
    return settingsFolderFor(runningProgramPlaces(), CanCreateFilesIn);
}

std::optional<std::filesystem::path> existingSettingsFolder(const SettingsPlaces& places)
{
    std::error_code error;
    for (const std::filesystem::path& folder : {places.programFolder, places.configFolder}) {
        if (!folder.empty() && std::filesystem::is_regular_file(settingsPath(folder), error))
            return folder;
    }
    return std::nullopt;
}

Settings savedSettingsForCommandLine(int argc, char* argv[])
{
    const QCoreApplication core(argc, argv);
    nameApplication();
    Settings settings;
    if (const auto folder = existingSettingsFolder(runningProgramPlaces())) {
        if (loadSettings(settings, *folder).error)
            resetSettings(settings);
    }
    return settings;
}

std::string missingDisplayMessage(const std::vector<std::string>& arguments,
                                  const std::function<std::optional<std::string>(const char*)>& environment)
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    (void)arguments;
    (void)environment;
    return {};
#else
    const auto set = [&](const char* name) {
        const std::optional<std::string> value = environment(name);
        return value && !value->empty();
    };
    if (set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM"))
        return {};
    for (const std::string& argument : arguments) {
        if (argument == "-platform" || argument == "--platform" || argument.rfind("-platform=", 0) == 0)
            return {};
    }
    return "quorvel: no display to open the windows on (neither DISPLAY nor WAYLAND_DISPLAY is set); run "
           "\"xvfb-run -a quorvel\" for a virtual one, or a subcommand without one (quorvel --help)\n";
#endif
}
