#pragma once
// Who the program is to the desktop and on its command line, and where it keeps its settings file.
// - describeApplication(): the name, version, organisation, desktop file name and window icon that
//   every window shares, set once at start-up (tests call it too).
// - The command line (--help, --version and the subcommands) is cli/'s and runs before any window
//   system is opened; the windows are configured by their settings files alone.
// - settingsFolderFor(): a copy of the program in a folder of its own (built, unpacked, carried on
//   a stick) keeps "Quorvel.ini" beside the executable when it can create files there, and always
//   when a file is already there; an installed program, or one whose folder it cannot write, keeps
//   it in the user's configuration folder, made for the first save.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MainWindow;
struct AppContext;
struct Settings;

// What the windows would need and cannot have: on X11/Wayland systems a display, unless Qt is told
// another platform (QT_QPA_PLATFORM, or -platform on the line). Without one Qt aborts with a
// paragraph of its own; this gives one line instead, saying how to run without a display. Empty
// when the windows can open. `environment` answers a variable's value (nothing when unset).
std::string missingDisplayMessage(const std::vector<std::string>& arguments,
                                  const std::function<std::optional<std::string>(const char*)>& environment);

// The name of the desktop file and of the icon, "org.quorvel.Quorvel".
extern const char* const kApplicationId;

void describeApplication();

// The start-up order: the splash window waits and closes, and only then is the main window made
// (which loads the settings and reports a problem with them), so that no message stands behind the
// splash. mainWindow holds the main window once it exists.
void startProgram(AppContext& context, std::unique_ptr<MainWindow>& mainWindow);

// The two places the settings file may live.
struct SettingsPlaces {
    std::filesystem::path programFolder; // the executable's folder
    std::filesystem::path configFolder;  // the user's configuration folder for the program
    bool installedTree = false;          // the executable sits in an installed tree, its menu entry beside
};

using FolderProbe = std::function<bool(const std::filesystem::path& folder)>;

// The folder that holds "Quorvel.ini"; the configuration folder is created when it is the one.
// canCreateFiles tells whether a folder takes new files.
std::filesystem::path settingsFolderFor(const SettingsPlaces& places, const FolderProbe& canCreateFiles);

// The running program's places: its folder, QStandardPaths' AppConfigLocation, and whether the
// folder is the bin folder of an installed tree (the installed desktop file found beside it).
SettingsPlaces runningProgramPlaces();

// settingsFolderFor() for the running program, asking the operating system about its folder.
std::filesystem::path runningProgramSettingsFolder();

// The folder whose "Quorvel.ini" the windows would read, found without creating or probing
// anything: the program's folder when the file is there, else the configuration folder when it is
// there; nothing when neither holds one.
std::optional<std::filesystem::path> existingSettingsFolder(const SettingsPlaces& places);

// The settings the windows would start with, for the command line: read from the file
// existingSettingsFolder() finds, the defaults when there is none or it cannot be read. Makes a
// QCoreApplication for the program's folder while it runs; no window system is opened.
Settings savedSettingsForCommandLine(int argc, char* argv[]);
