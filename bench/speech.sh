# Sourced by the benchmark scripts: makes a long spoken recording.
#   vx_make_speech MINUTES CHANNELS OUT.wav [PHRASE_COUNT]
# espeak-ng phrases with pauses of 0.3 to 1.2 s, 44.1 kHz 16-bit, repeated
# to about MINUTES minutes; PHRASE_COUNT (default 6) takes the first phrases
# only. Works in the current folder.
vx_make_speech() {
    local minutes=$1 channels=$2 out=$3 count=${4:-6}
    local phrases=("The quick brown fox jumps over the lazy dog near the river bank."
                   "She sells sea shells by the sea shore every summer morning."
                   "Learning English by listening is hard but rewarding work."
                   "Please put the book back on the shelf when you have finished."
                   "It was raining so hard that nobody wanted to leave the house."
                   "Could you tell me the way to the nearest railway station?")
    local pauses=(0.8 0.3 1.2 0.6 0.5 0.9) parts=() i repeats
    for ((i = 0; i < count; ++i)); do
        espeak-ng -v en-us -s 150 -w "s$i.wav" "${phrases[$i]}"
        sox "s$i.wav" -r 44100 -c "$channels" -b 16 "p$i.wav"
        sox -n -r 44100 -c "$channels" -b 16 "q$i.wav" trim 0 "${pauses[$i]}"
        parts+=("p$i.wav" "q$i.wav")
    done
    sox "${parts[@]}" segment.wav
    repeats=$(awk -v m="$minutes" -v s="$(soxi -D segment.wav)" 'BEGIN { r = int(m * 60 / s); print (r < 1 ? 0 : r - 1) }')
    sox segment.wav "$out" repeat "$repeats"
}
