#include "platform/file_io.h"

#include "platform/system_error_text.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace {

std::string lastErrorText(const char* fallback)
{
    return errno != 0 ? SystemErrorText(errno) : std::string(fallback);
}

} // namespace

std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string& out)
{
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "cannot open the file: " + lastErrorText("unknown error");
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
        return "cannot read the file: " + lastErrorText("unknown error");
    return std::nullopt;
}

std::optional<std::string> writeFileAtomically(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        errno = 0;
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return "cannot create " + temp.filename().string() + ": " + lastErrorText("unknown error");
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            const std::string reason = "cannot write the file: " + lastErrorText("the disk may be full");
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return reason;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return "cannot replace the file: " + SystemErrorText(ec.value());
    }
    return std::nullopt;
}
