// The media probe's speed on a large movie, against ffprobe listing every packet and against cat
// reading the same bytes, in one run: the file is written here by ffmpeg (a short encoded source
// copied over and over without re-encoding), read once to bring it into the page cache, then each
// reader runs several rounds and its best round counts. Prints GB/s and the ratios.
//
// Usage: quorvel_media_bench [--mb N (default 1000)] [--rounds N (default 5)] [--dir FOLDER] [--file MOVIE]
#include "bench_support.h"
#include "media/media_probe.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using bench::run;
using bench::seconds;

double best(int rounds, const std::function<bool()>& work, const char* what)
{
    double fastest = 1e300;
    for (int i = 0; i < rounds; ++i) {
        bool ok = false;
        const double t = seconds([&] { ok = work(); });
        if (!ok) {
            std::fprintf(stderr, "failed: %s\n", what);
            std::exit(1);
        }
        fastest = std::min(fastest, t);
    }
    return fastest;
}

} // namespace

int main(int argc, char** argv)
{
    long megabytes = 1000;
    int rounds = 5;
    std::string dir = fs::temp_directory_path().string();
    std::string given;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--mb")
            megabytes = std::atol(argv[i + 1]);
        else if (option == "--rounds")
            rounds = std::atoi(argv[i + 1]);
        else if (option == "--dir")
            dir = argv[i + 1];
        else if (option == "--file")
            given = argv[i + 1];
    }

    std::string folder;
    std::string movie = given;
    if (movie.empty()) {
        std::string pattern = dir + "/quorvel-media-bench-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            return 1;
        }
        folder = pattern;
        // 30 s of 1280x720 at 8 Mbit/s with AAC, about 31 MB, copied until the file has the size asked for.
        const std::string source = folder + "/source.mkv";
        movie = folder + "/movie.mkv";
        const long copies = std::max(1L, megabytes / 31);
        if (!run({"ffmpeg", "-v",      "error",   "-y",
                  "-f",     "lavfi",   "-i",      "testsrc2=size=1280x720:rate=24000/1001:duration=30",
                  "-f",     "lavfi",   "-i",      "sine=frequency=440:sample_rate=48000:duration=30",
                  "-c:v",   "libx264", "-preset", "ultrafast",
                  "-b:v",   "8M",      "-g",      "24",
                  "-c:a",   "aac",     "-b:a",    "128k",
                  source}) ||
            !run({"ffmpeg", "-v", "error", "-y", "-stream_loop", std::to_string(copies - 1), "-i", source, "-c", "copy",
                  movie})) {
            std::fprintf(stderr, "ffmpeg could not write the movie\n");
            fs::remove_all(folder);
            return 1;
        }
    }
    const double bytes = static_cast<double>(fs::file_size(movie));
    run({"cat", movie}); // into the page cache

    std::size_t groups = 0;
    const double probe = best(
        rounds,
        [&] {
            const media::ProbeResult result = media::probeFile(movie);
            groups = result.info ? result.info->groups.size() : 0;
            return result.info.has_value();
        },
        "probe");
    const double ffprobe = best(
        rounds,
        [&] {
            return run({"ffprobe", "-v", "error", "-show_packets", movie});
        },
        "ffprobe");
    const double cat = best(
        rounds,
        [&] {
            return run({"cat", movie});
        },
        "cat");

    std::printf("file: %.0f MB, %zu groups of pictures, best of %d rounds\n", bytes / 1e6, groups, rounds);
    std::printf("probe     %7.3f s  %6.2f GB/s\n", probe, bytes / probe / 1e9);
    std::printf("ffprobe   %7.3f s  %6.2f GB/s  (-show_packets)\n", ffprobe, bytes / ffprobe / 1e9);
    std::printf("cat       %7.3f s  %6.2f GB/s\n", cat, bytes / cat / 1e9);
    std::printf("probe is %.2fx as fast as ffprobe and %.2fx as fast as cat\n", ffprobe / probe, cat / probe);
    if (!folder.empty())
        fs::remove_all(folder);
    return 0;
}
