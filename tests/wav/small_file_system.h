#pragma once
// A small file system for the tests of full and read-only disks: a memory file system (tmpfs) of a
// given size, mounted on a new folder. The mount lives in a mount namespace of the test process's
// own, made on first use, so that nothing stays mounted when the process ends, however it ends.
// Mounting needs the right to (root, or the capability to administer the system); where it is not
// allowed, `mounted()` is false and `problem()` says why, for the test to skip with that message.

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#ifdef _WIN32

// Windows has no memory file system of a given size to mount: the tests that need one skip there.
class SmallFileSystem {
public:
    explicit SmallFileSystem(std::uint64_t) { }
    bool mounted() const { return false; }
    const std::string& problem() const { return m_problem; }
    std::string file(const std::string& name) const { return name; }
    const std::string& path() const { return m_path; }
    bool makeReadOnly() { return false; }

private:
    std::string m_path;
    std::string m_problem = "no small file system can be mounted on Windows";
};

#else

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

class SmallFileSystem {
public:
    explicit SmallFileSystem(std::uint64_t bytes)
    {
        if (!privateMounts(m_problem))
            return;
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-fs-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            m_problem = std::string("cannot make a folder to mount on: ") + std::strerror(errno);
            return;
        }
        m_path = pattern;
        const std::string options = "size=" + std::to_string(bytes);
        if (::mount("quorvel-test", m_path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            m_problem = std::string("mounting a small file system is not allowed here: ") + std::strerror(errno);
            return;
        }
        m_mounted = true;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(m_path.c_str(), MNT_DETACH);
        if (!m_path.empty()) {
            std::error_code ignored;
            std::filesystem::remove(m_path, ignored);
        }
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    const std::string& problem() const { return m_problem; }
    std::string file(const std::string& name) const { return (std::filesystem::path(m_path) / name).string(); }
    const std::string& path() const { return m_path; }

    // From now on nothing on it can be created, changed or deleted. False when that failed.
    bool makeReadOnly()
    {
        return ::mount("quorvel-test", m_path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                       nullptr) == 0;
    }

private:
    // The test process's mounts, once, made its own and kept from the rest of the machine.
    static bool privateMounts(std::string& problem)
    {
        static const std::string why = [] {
            if (::unshare(CLONE_NEWNS) != 0)
                return std::string("a mount namespace of its own is not allowed here: ") + std::strerror(errno);
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return std::string("the mounts cannot be made private here: ") + std::strerror(errno);
            return std::string();
        }();
        problem = why;
        return why.empty();
    }

    std::string m_path;
    std::string m_problem;
    bool m_mounted = false;
};

#endif

// Skips the test, saying why, when the small file system could not be mounted.
#define SKIP_UNLESS_MOUNTED(fs)                                                                                        \
    if (!(fs).mounted())                                                                                               \
    GTEST_SKIP() << (fs).problem()
