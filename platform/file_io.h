#pragma once
// Whole-file reads and safe whole-file writes. Failures come back as a reason text for the window to
// show; nothing throws.

#include <filesystem>
#include <optional>
#include <string>

// Reads the file's bytes into out; the reason on failure.
std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string& out);

// What a bounded read of a small file the user may have replaced by anything found there.
enum class BoundedReadState {
    Read,     // the bytes are in out
    Missing,  // nothing of that name (or a link to nothing)
    NotAFile, // a folder, a device, a pipe or a socket: never read, and never to be replaced
    TooLarge, // a regular file of more than the limit: its bytes are not read
    Failed,   // it could not be opened or read (permissions, a disk error, links in a circle)
};
struct BoundedRead {
    BoundedReadState state = BoundedReadState::Read;
    std::string reason; // why, for every state but Read and Missing
};

// Reads a regular file of at most maxBytes into out, following links. It never blocks: a pipe, a
// device or a folder in the file's place is refused without waiting for a writer or reading a byte,
// and a larger file is refused from its size (a file that grows while it is read stops at the limit).
BoundedRead readBoundedFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& out);

// The file that a path names once its symbolic links are followed, into target: the path itself when
// it is no link. A link counts from its own folder when it is relative; a link to a file that does not
// exist gives that file, so that a write creates it where the link points. The reason when the links
// go round in a circle or cannot be read.
std::optional<std::string> followLinks(const std::filesystem::path& path, std::filesystem::path& target);

// Why an existing file must not be replaced: it is read-only (no write permission for anyone, or none
// for this program). Nothing when the file may be written or does not exist.
std::optional<std::string> replaceRefusal(const std::filesystem::path& file);

// Renames a file, replacing a file that has the new name. The reason on failure.
std::optional<std::string> renameReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Writes the bytes to a temporary file beside the target, flushes it to the disk, renames it over the
// target and flushes the folder, so that the target holds either its old bytes or all of the new ones,
// also after a power cut. A symbolic link is written through: the file it points to is replaced and
// the link stays. A read-only target, and one that is no regular file (a folder, a device, a pipe), is
// refused and left as it is. The reason on failure; the temporary file is then removed.
std::optional<std::string> writeFileAtomically(const std::filesystem::path& path, const std::string& bytes);
