#!/usr/bin/env bash
# Makes the small audio files that the audio tests play. Each is a fraction of
# a second long so the tests stay fast and the repository small. Run from
# anywhere; writes into tests/fixtures/audio/. The outputs are committed, so
# this only needs running again when a fixture is added or changed.
set -euo pipefail

out=$(cd "$(dirname "$0")/.." && pwd)/tests/fixtures/audio
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"

# A tone sweep is easy to recognise by correlation and differs from clip to
# clip, so a test can tell which clip it heard.
tone() { # name rate channels seconds from-Hz to-Hz
  sox -n -r "$2" -c "$3" -b 16 "$tmp/$1.wav" synth "$4" sine "$5-$6" vol 0.5
}

tone a44s 44100 2 0.4 300 900
tone b44s 44100 2 0.4 1200 600
tone m22 22050 1 0.3 400 800
tone s48 48000 2 0.3 500 1000
tone l2 44100 2 0.3 700 350

lame="lame --quiet --noreplaygain -t"   # -t: no Xing frame unless asked for
$lame -b 128 "$tmp/a44s.wav" "$out/cbr_44k_stereo_a.mp3"
$lame -b 128 "$tmp/b44s.wav" "$out/cbr_44k_stereo_b.mp3"
$lame -b 32 -m m "$tmp/m22.wav" "$out/cbr_22k_mono.mp3"
$lame -b 160 "$tmp/s48.wav" "$out/cbr_48k_stereo.mp3"
lame --quiet --noreplaygain -V 4 "$tmp/a44s.wav" "$out/vbr_xing_44k_stereo.mp3"
lame --quiet --noreplaygain -t -b 128 --id3v2-only --tt "Applause" --ta "Ravelko" \
  --pad-id3v2-size 300 "$tmp/a44s.wav" "$out/id3v23_44k_stereo.mp3"
lame --quiet --noreplaygain -t -b 128 --id3v1-only --tt "Applause" \
  "$tmp/a44s.wav" "$out/id3v1_44k_stereo.mp3"
twolame --quiet -b 192 "$tmp/l2.wav" "$out/layer2_44k_stereo.mp2"

# An ID3v2.3 tag whose private frame carries the opening frames of clip B,
# followed by clip A. Only a reader that skips the tag by its size plays A;
# one that searched for headers inside the tag would sound B first.
decoy=$tmp/decoy.bin
head -c 2000 "$out/cbr_44k_stereo_b.mp3" >"$decoy"
be32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 >> 24 & 255)) $(($1 >> 16 & 255)) $(($1 >> 8 & 255)) $(($1 & 255)); }
synchsafe() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 >> 21 & 127)) $(($1 >> 14 & 127)) $(($1 >> 7 & 127)) $(($1 & 127)); }
body=$((2 + 2000))          # owner "x\0" then the decoy bytes
tag=$((10 + body))          # one PRIV frame
{
  printf "ID3\x03\x00\x00$(synchsafe $tag)"
  printf "PRIV$(be32 $body)\x00\x00x\x00"
  cat "$decoy"
  cat "$out/cbr_44k_stereo_a.mp3"
} >"$out/id3v23_decoy_44k_stereo.mp3"

# Damaged: bytes overwritten in the middle of the stream, frames after it intact.
cp "$out/cbr_44k_stereo_a.mp3" "$out/damaged_44k_stereo.mp3"
printf '\x55%.0s' $(seq 1 600) | dd of="$out/damaged_44k_stereo.mp3" bs=1 seek=2500 conv=notrunc status=none
# Truncated: cut inside a frame.
head -c 3000 "$out/cbr_44k_stereo_a.mp3" >"$out/truncated_44k_stereo.mp3"

sox -n -r 44100 -c 2 -b 16 "$out/pcm.wav" synth 0.1 sine 440 vol 0.5

# The formats that libsndfile decodes, short sweeps at a low rate to stay
# small. WAV in every sample format, mono and stereo: sox writes 8-bit as
# unsigned, the others signed, and float as IEEE float; above 16 bits its
# files are WAVE_FORMAT_EXTENSIBLE.
wave() { # name channels sox-format-options
  local name=$1 channels=$2
  shift 2
  sox -n -r 22050 -c "$channels" "$@" "$out/$name" synth 0.1 sine 300-600 vol 0.5
}
for channels in 1 2; do
  kind=$([ "$channels" = 1 ] && echo mono || echo stereo)
  wave "wav_u8_$kind.wav" "$channels" -b 8 -e unsigned-integer
  wave "wav_s16_$kind.wav" "$channels" -b 16 -e signed-integer
  wave "wav_s24_$kind.wav" "$channels" -b 24 -e signed-integer
  wave "wav_s32_$kind.wav" "$channels" -b 32 -e signed-integer
  wave "wav_f32_$kind.wav" "$channels" -b 32 -e floating-point
done
# RF64, as recorders write files that may outgrow 4 GB.
ffmpeg -v error -y -i "$out/wav_s16_stereo.wav" -c:a pcm_s16le -rf64 always "$out/rf64_s16_stereo.wav"
# More channels than the player takes: refused.
sox -n -r 22050 -c 3 -b 16 "$out/wav_s16_3ch.wav" synth 0.05 sine 500 vol 0.5
# Silence, for the import's check.
sox -n -r 22050 -c 1 -b 16 "$out/silence.wav" trim 0 0.1

tone f44s 44100 2 0.3 800 400
tone f22m 22050 1 0.3 350 700
sox "$tmp/f44s.wav" "$out/flac_44k_stereo.flac"
sox "$tmp/f22m.wav" "$out/flac_22k_mono.flac"
ffmpeg -v error -y -i "$tmp/f44s.wav" -c:a libvorbis -q:a 2 "$out/vorbis_44k_stereo.ogg"
ffmpeg -v error -y -i "$tmp/f22m.wav" -c:a libvorbis -q:a 2 "$out/vorbis_22k_mono.ogg"
ffmpeg -v error -y -i "$tmp/f44s.wav" -ar 48000 -c:a libopus -b:a 48k "$out/opus_48k_stereo.opus"
ffmpeg -v error -y -i "$tmp/f22m.wav" -ar 48000 -c:a libopus -b:a 24k "$out/opus_48k_mono.opus"
# Two seconds of Ogg, long enough that its decoder still reads once the
# first samples have sounded.
tone o44s 44100 2 2 300 1200
ffmpeg -v error -y -i "$tmp/o44s.wav" -c:a libvorbis -q:a 0 "$out/vorbis_44k_stereo_2s.ogg"
ffmpeg -v error -y -i "$tmp/o44s.wav" -ar 48000 -c:a libopus -b:a 32k "$out/opus_48k_stereo_2s.opus"
# FLAC behind an ID3v2.3 tag, as some taggers leave it.
{
  printf "ID3\x03\x00\x00$(synchsafe 20)"
  printf "TIT2$(be32 10)\x00\x00\x00Applause!"
  cat "$out/flac_44k_stereo.flac"
} >"$out/id3v23_flac_44k_stereo.flac"
# Steady tones 400 Hz apart, one pitch a format, for the end-to-end test that takes a
# host's sound onto a cell and listens for that pitch at the sink.
steady() { # name Hz
  sox -n -r 22050 -c 1 -b 16 "$tmp/$1.wav" synth 0.8 sine "$2" vol 0.5
}
steady t500 500
steady t900 900
steady t1300 1300
steady t1700 1700
cp "$tmp/t500.wav" "$out/steady_500.wav"
sox "$tmp/t900.wav" "$out/steady_900.flac"
ffmpeg -v error -y -i "$tmp/t1300.wav" -c:a libvorbis -q:a 2 "$out/steady_1300.ogg"
ffmpeg -v error -y -i "$tmp/t1700.wav" -ar 48000 -c:a libopus -b:a 32k "$out/steady_1700.opus"
printf 'This is not audio, only text.\n' >"$out/text.txt"
: >"$out/empty.mp3"
ls -l "$out"
