#!/usr/bin/python3
# Writes the MIDI files that the import tests read, with another program's
# MIDI writer (python3-mido), which uses running status wherever it can.
# Run once from this directory; the files are kept in the repository.
import mido


def conductor(*tempo_changes):
    track = mido.MidiTrack()
    track.append(mido.MetaMessage('time_signature', numerator=4, denominator=4, time=0))
    previous = 0
    for tick, tempo in tempo_changes:
        track.append(mido.MetaMessage('set_tempo', tempo=tempo, time=tick - previous))
        previous = tick
    return track


def timed(events):
    """Absolute ticks to delta times."""
    track = mido.MidiTrack()
    previous = 0
    for tick, message in events:
        track.append(message.copy(time=tick - previous))
        previous = tick
    return track


# Format 1, 480 ticks per quarter note; the tempo halves at tick 1920 (2 s).
multi = mido.MidiFile(type=1, ticks_per_beat=480)
multi.tracks.append(conductor((0, 500000), (1920, 1000000)))
multi.tracks.append(timed([
    (0, mido.MetaMessage('track_name', name='Piano')),
    (0, mido.Message('program_change', channel=0, program=5)),
    (0, mido.Message('note_on', channel=0, note=60, velocity=100)),
    (0, mido.Message('note_on', channel=0, note=64, velocity=90)),
    (480, mido.Message('note_on', channel=0, note=60, velocity=0)),
    (960, mido.Message('control_change', channel=0, control=7, value=100)),
    (960, mido.Message('pitchwheel', channel=0, pitch=1000)),
    (960, mido.Message('sysex', data=[0x43, 0x12, 0x00, 0x07])),
    (960, mido.Message('note_on', channel=0, note=64, velocity=0)),
    (1920, mido.Message('note_on', channel=0, note=67, velocity=80)),
    (2400, mido.Message('note_off', channel=0, note=67, velocity=64)),
]))
multi.tracks.append(timed([
    (0, mido.Message('note_on', channel=9, note=36, velocity=127)),
    (240, mido.Message('note_on', channel=9, note=36, velocity=64)),
    (480, mido.Message('note_off', channel=9, note=36)),
    (960, mido.Message('note_off', channel=9, note=36)),
    (1000, mido.Message('note_off', channel=9, note=38)),
    (2880, mido.Message('note_on', channel=9, note=40, velocity=50)),
]))
multi.save('foreign_format1.mid')

# Format 0, 96 ticks per quarter note, three channels in one track; the tempo
# doubles at tick 192 (1 s).
single = mido.MidiFile(type=0, ticks_per_beat=96)
single.tracks.append(timed([
    (0, mido.MetaMessage('set_tempo', tempo=500000)),
    (0, mido.Message('note_on', channel=0, note=60, velocity=105)),
    (0, mido.Message('note_on', channel=1, note=62, velocity=63)),
    (96, mido.Message('note_off', channel=0, note=60)),
    (192, mido.Message('note_off', channel=1, note=62)),
    (192, mido.MetaMessage('set_tempo', tempo=250000)),
    (192, mido.Message('note_on', channel=2, note=64, velocity=126)),
    (288, mido.Message('note_off', channel=2, note=64)),
]))
single.save('foreign_format0.mid')
