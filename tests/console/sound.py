"""The PC speaker's recording: the sounds in it, each with its frequency and
length. The speaker makes a square wave, so a sound is a run of edges (jumps
between its two levels), two a period."""

import array
import wave


def read_samples(path):
    """(samples of the first channel, sample rate)."""
    with wave.open(path, 'rb') as recording:
        rate = recording.getframerate()
        channels = recording.getnchannels()
        width = recording.getsampwidth()
        frames = recording.readframes(recording.getnframes())
    if width == 1:
        samples = [b - 128 for b in frames]
    elif width == 2:
        samples = array.array('h', frames).tolist()
    elif width == 4:
        samples = array.array('i', frames).tolist()
    else:
        raise ValueError(f'samples of {width} bytes')
    return samples[::channels], rate


def sounds(path):
    """The sounds, in order, as dicts: length in seconds and frequency in Hz.
    QEMU records the speaker only while it sounds, so one sound follows the
    next without silence between them; a sound ends where the period changes."""
    samples, rate = read_samples(path)
    if not samples:
        return []
    swing = max(samples) - min(samples)
    if swing == 0:
        return []
    threshold = swing / 4
    edges = []
    for i in range(1, len(samples)):
        if abs(samples[i] - samples[i - 1]) > threshold:
            # A jump spread over two samples is one edge.
            if edges and i - edges[-1] <= 2:
                continue
            edges.append(i)
    found = []
    run = []          # half periods, in samples, of the sound being read
    for first, second in zip(edges, edges[1:]):
        half = second - first
        if run and abs(half - sum(run) / len(run)) > 0.25 * (sum(run) / len(run)):
            found.append(run)
            run = []
        run.append(half)
    if run:
        found.append(run)
    return [{'length': (sum(r) + sum(r) / len(r)) / rate, 'frequency': rate * len(r) / (2 * sum(r))}
            for r in found if len(r) >= 6]
