// Fuzz target: the media probe on a file's bytes, and the split planner on what it read. Whatever
// the bytes, the probe answers without a crash, either with the file's streams (each stream's bytes
// are what its groups of pictures hold, every frame rate is a positive fraction or unknown) or with
// a message that names the file; a plan that is made keeps every part under the cap less its margin
// and covers every group.
#include "calc/splitplan/split_plan.h"
#include "fuzz_rule.h"
#include "media/media_probe.h"

#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string name = "input.mkv";
    const media::ProbeResult result = media::probeBytes(data, size, name);
    if (!result.info) {
        require(result.error.rfind(name + ": ", 0) == 0, "a failure names the file");
        return 0;
    }
    const media::MediaInfo& info = *result.info;
    require(!info.streams.empty(), "a file read has streams");
    for (std::size_t s = 0; s < info.streams.size(); ++s) {
        const media::StreamInfo& stream = info.streams[s];
        require(stream.bytes >= stream.packets, "every packet counted has a byte");
        require(!stream.frameRate.known() || stream.frameRate.value() > 0, "a frame rate is positive or unknown");
        if (!info.groups.empty()) {
            std::uint64_t held = 0;
            for (const media::GroupOfPictures& group : info.groups)
                held += group.streamBytes[s];
            require(held == stream.bytes, "the groups hold every byte of every stream");
        }
    }
    if (info.video() && !info.groups.empty()) {
        splitplan::PlanRequest request;
        request.capBytes = static_cast<double>(info.fileBytes) / 2 + 4096;
        const splitplan::Plan plan = splitplan::planSplit(info, request);
        if (plan.planned) {
            std::size_t groups = 0;
            for (const splitplan::PartPlan& part : plan.parts) {
                require(part.bytes <= plan.usableBytes, "every part fits the cap less its margin");
                groups += part.groupCount;
            }
            require(groups == info.groups.size(), "the parts cover every group");
        }
        splitplan::PlanRequest halves;
        halves.parts = 2;
        const splitplan::Plan equal = splitplan::planSplit(info, halves);
        require(equal.planned == (info.groups.size() >= 2), "two parts are planned whenever there are two groups");
    }
    return 0;
}
