#!/usr/bin/env bash
# Checks the size budget against real encodes. A synthetic clip (ffmpeg's testsrc2 picture and a
# sine tone) is made; for each container the budget is asked for the target, the two passes of the
# command line it gives are run with ffmpeg (libx264 at the computed bitrate and one AAC track, unless
# told otherwise), and the file's real size is compared with the target. The MKV file is also remuxed with mkvmerge and
# compared in the same way. For each file the script prints the predicted and the measured
# container overhead (the file's bytes beyond its streams' bytes as ffprobe reads them; in MPEG-TS
# and M2TS less the access unit delimiter and the ADTS header the muxer puts in front of every video
# and AAC frame, which the model counts as overhead) and the streams' own sizes beside what the budget planned.
# It fails when a file lands more than the tolerance away from the target.
#
# Usage: bench/run_budget_check.sh FIGURES_TOOL [--seconds S] [--size WxH] [--target-bytes B]
#          [--audio "aac:96 ac3:192 ..."] [--codec h264|hevc|asp] [--no-bframes]
#          [--tolerance PERCENT] [--containers "mkv mp4 ..."]
# FIGURES_TOOL is the built bench/quorvel_budget_figures. The defaults are a three-minute 1280x720
# clip for 25 MB; the test suite runs a one-minute 640x360 clip for 5 MB. ffmpeg, ffprobe and
# mkvmerge come from scripts/setup.sh.
set -euo pipefail

figures_tool=${1:?usage: run_budget_check.sh FIGURES_TOOL [options]}
shift
seconds=180
size=1280x720
target=25000000
audio="aac:96"
codec=h264
bframes=()
tolerance=3
containers="mkv mp4 fmp4 ts m2ts avi"
fps=25
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --target-bytes) target=$2; shift 2 ;;
    --audio) audio=$2; shift 2 ;;
    --codec) codec=$2; shift 2 ;;
    --no-bframes) bframes=(--no-bframes); shift ;;
    --tolerance) tolerance=$2; shift 2 ;;
    --containers) containers=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

for program in ffmpeg ffprobe mkvmerge; do
  if ! command -v "$program" > /dev/null 2>&1; then
    echo "$program is missing (scripts/setup.sh installs ffmpeg and mkvtoolnix)" >&2
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-budget.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

width=${size%x*}
height=${size#*x}
# The source: a lossless picture and one FLAC track for each audio track asked for (sine tones of
# different pitch), so that both passes read the same frames.
inputs=(-f lavfi -i "testsrc2=size=$size:rate=$fps:duration=$seconds")
maps=(-map 0:v)
figure_tracks=()
track=0
for spec in $audio; do
  track=$((track + 1))
  inputs+=(-f lavfi -i "sine=frequency=$((220 * track)):sample_rate=48000:duration=$seconds")
  maps+=(-map "$track:a")
  figure_tracks+=(--audio "$spec")
done
ffmpeg -nostdin -hide_banner -loglevel error -y "${inputs[@]}" "${maps[@]}" \
  -c:v libx264 -preset ultrafast -qp 0 -c:a flac -ac 2 input.mkv

# Bytes of the streams as ffprobe reads them from the file, and the framing a transport stream adds
# inside them (an access unit delimiter per H.264 or HEVC frame, an ADTS header per AAC frame):
# "video_bytes audio_bytes video_framing audio_framing".
stream_bytes() {
  awk -F, 'NR == FNR { name[$1] = $2; type[$1] = $3; next }
           { i = $1
             if (type[i] == "video") { v += $2; if (name[i] == "h264") vf += 6; else if (name[i] == "hevc") vf += 7 }
             else if (type[i] == "audio") { a += $2; if (name[i] == "aac") af += 7 } }
           END { printf "%d %d %d %d\n", v, a, vf, af }' \
    <(ffprobe -v error -show_entries stream=index,codec_name,codec_type -of csv=p=0 "$1") \
    <(ffprobe -v error -show_entries packet=stream_index,size -of csv=p=0 "$1")
}

failures=0
# report NAME FILE KIND PREDICTED_OVERHEAD PLANNED_VIDEO PLANNED_AUDIO
report() {
  local name=$1 file=$2 kind=$3 predicted=$4 planned_video=$5 planned_audio=$6
  local bytes video audio video_framing audio_framing measured
  bytes=$(stat -c %s "$file")
  read -r video audio video_framing audio_framing < <(stream_bytes "$file")
  # The muxer's own framing inside the TS packets' frames (counted as overhead by the model).
  if [ "$kind" = ts ]; then
    video=$((video - video_framing))
    audio=$((audio - audio_framing))
  fi
  measured=$((bytes - video - audio))
  local verdict
  verdict=$(awk -v b="$bytes" -v t="$target" -v tol="$tolerance" 'BEGIN {
    d = (b - t) * 100 / t; ok = (d <= tol && d >= -tol);
    printf "%s %+.2f", ok ? "ok" : "FAIL", d }')
  printf '%-14s size %10d target %10d (%s %%)  overhead predicted %8d measured %8d  video planned %9d got %9d  audio planned %8d got %8d\n' \
    "$name" "$bytes" "$target" "${verdict#* }" "$predicted" "$measured" "$planned_video" "$video" \
    "$planned_audio" "$audio"
  if [ "${verdict%% *}" != ok ]; then
    echo "  $name lands more than $tolerance % away from the target" >&2
    failures=$((failures + 1))
  fi
}

for container in $containers; do
  out=$("$figures_tool" --seconds "$seconds" --fps "$fps" --target-bytes "$target" --container "$container" \
    "${figure_tracks[@]}" --codec "$codec" "${bframes[@]}" --width "$width" --height "$height" --margin 0)
  value() { printf '%s\n' "$out" | sed -n "s/^$1=//p"; }
  command=$(value command)
  output=${command##* }
  name="out_$container.${output##*.}"
  # The budget's own command line, with the clip's file names and quiet ffmpeg runs.
  command=${command//ffmpeg -y/ffmpeg -nostdin -hide_banner -loglevel error -y}
  command=${command% *}" $name"
  kind=plain
  case $container in ts | m2ts) kind=ts ;; esac
  # libx265 reports on its own channel whatever ffmpeg's log level: shown only when a run fails.
  if ! bash -c "$command" 2> encode.log; then
    cat encode.log >&2
    exit 1
  fi
  report "$container" "$name" "$kind" "$(value overhead_bytes)" "$(value video_bytes)" "$(value audio_bytes)"
  if [ "$container" = mkv ]; then
    mkvmerge --quiet -o out_mkvmerge.mkv "$name"
    report "mkv (mkvmerge)" out_mkvmerge.mkv plain "$(value overhead_bytes)" "$(value video_bytes)" "$(value audio_bytes)"
  fi
done

if [ "$failures" -gt 0 ]; then
  echo "$failures file(s) missed the target by more than $tolerance %" >&2
  exit 1
fi
echo "every file within $tolerance % of the target"
