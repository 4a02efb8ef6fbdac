#include "cli/file_messages.h"

#include "platform/binary_file.h"

namespace cli {

namespace {

bool isUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

char lower(char c)
{
    return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

// "Cannot" becomes "cannot"; "WAV" and "RF64" stay as they are.
void lowerFirstWord(std::string& text, std::size_t at)
{
    if (at < text.size() && isUpper(text[at]) && !(at + 1 < text.size() && isUpper(text[at + 1])))
        text[at] = lower(text[at]);
}

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

std::string problemText(const std::string& text, const std::string& file)
{
    std::string result = text;
    if (!file.empty()) {
        const std::string named = "\"" + file + "\"";
        if (result.rfind("The file " + named + " ", 0) == 0)
            result.replace(0, named.size() + 10, "it ");
        replaceAll(result, " the file " + named, "");
        if (result.rfind(file + ": ", 0) == 0)
            result.erase(0, file.size() + 2);
    }
    while (!result.empty() && (result.back() == '.' || result.back() == ' ' || result.back() == '\n'))
        result.pop_back();
    for (std::size_t at = result.find(". "); at != std::string::npos; at = result.find(". ", at + 2)) {
        result.replace(at, 2, "; ");
        lowerFirstWord(result, at + 2);
    }
    lowerFirstWord(result, 0);
    return result;
}

std::string wavProblemText(const WavLayout& layout)
{
    switch (layout.problem) {
    case WavProblem::None: return {};
    case WavProblem::AlreadyOpen: return "cannot be read: it is already open";
    case WavProblem::CannotOpen:
    case WavProblem::CannotRead: return "cannot be read: " + layout.error.reason;
    case WavProblem::NotValid: return "not a WAV file: " + problemText(wavProblemMessage(layout), {});
    default: return "not a WAV file this program can read: " + problemText(wavProblemMessage(layout), {});
    }
}

std::string wavFileProblem(const std::string& path)
{
    BinaryFile file;
    WavLayout layout;
    openForPass(file, path, OpenMode::Read, layout);
    return wavProblemText(layout);
}

void writeFileProblem(Session& session, const std::string& subcommand, const std::string& file, const std::string& text)
{
    session.err << session.program << " " << subcommand << ": " << file << ": " << problemText(text, file) << "\n";
}

} // namespace cli
