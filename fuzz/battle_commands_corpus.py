#!/usr/bin/env python3
"""Writes the battle_commands fuzz corpus (fuzz/battle_commands_fuzz.cpp gives the format):
python3 battle_commands_corpus.py fuzz/corpus/battle_commands"""
import os
import random
import struct
import sys

RESULT, PARTY, SCRIPTED, STARTED = 1, 2, 4, 8
NO_ROW = 0xFF
# Record kinds (top three bits of the record byte).
FOLDED, MODE_CODE, FAMILY, RAW, FAMILY_FOLDED, CONTROL = 0, 1, 2, 3, 6, 7
# Control records: the handshake values, fast-forward, the scene's release.
PHASE = {-1: 0, 0: 1, 1: 2, 3: 3, 4: 4, 7: 5}
FAST_FORWARD, RELEASE = 6, 7
ACTOR, TARGET, DEFENDER, LAUNCHER, SLOT0 = 10000, 10001, 10002, 10003, 10004


def header(flags, row=0):
    return bytes([flags, row])


def rec(words, kind=RAW):
    assert len(words) < 32
    return bytes([kind << 5 | len(words)]) + b"".join(
        struct.pack("<I", w & 0xFFFFFFFF) for w in words)


def ctl(n):
    return bytes([CONTROL << 5 | n])


def phase(value):
    return ctl(PHASE[value])


ACTOR_COMMANDS = [
    (0x72000005, 1), (0x72000010, 3), (0x73000004, 3), (0x73000012, 3), (0x73000014, 3),
    (0x73000018, 3), (0x73000019, 3), (0x7300001B, 3), (0x7300001C, 3), (0x73000034, 3),
    (0x73000036, 3), (0x73000038, 3), (0x73000044, 3), (0x73000054, 3), (0x73000055, 3),
    (0x73000056, 3), (0x73000057, 3), (0x73000061, 3), (0x73000026, 6), (0x73000028, 6),
    (0x73000029, 4), (0x73000045, 2), (0x73000049, 2), (0x7300004B, 2), (0x73000068, 2),
    (0x74000003, 2), (0x74000004, 2), (0x74000006, 2), (0x74000007, 2), (0x74000011, 2),
    (0x74000009, 2), (0x74000009, 8),
]
ACTOR_IDS = [ACTOR, TARGET, DEFENDER, LAUNCHER, SLOT0, SLOT0 + 59, 0, 1, 16 + 5, 9999]


def translated():
    out = header(RESULT | PARTY, 0)
    for i, (code, word) in enumerate(ACTOR_COMMANDS):
        words = [code] + [0] * word
        words[word] = ACTOR_IDS[i % len(ACTOR_IDS)]
        out += rec(words)
    for kind in (1, 2, 3):
        out += rec([0x74000001, kind, 0, ACTOR, 0])
    # The actor word missing: the list is too short for it.
    out += rec([0x73000026, 0, 0, ACTOR]) + rec([0x74000001, 2])
    return out


def waits(flags):
    out = header(flags, 0)
    for value in (-1, 0, 1, 3, 4, 7):
        out += phase(value)
        out += rec([0x7500006E]) + rec([0x75000070])
        out += rec([0x75000079, 0, 1]) + rec([0x75000079, 0, 0]) + rec([0x75000079])
        out += rec([0x7500007A, 0, 0, 5, 0]) + rec([0x7500007A, 0, 0, -5, 1]) + rec([0x7500007A, 40])
    for code in (0x7200000F, 0x72000013, 0x72000017, 0x7200001A):
        out += rec([code])
    return out


def queries(flags):
    out = header(flags, 0)
    for words in ([0x76000001], [0x76000010], [0x76000019], [0x7600001D], [0x7600001D, 1],
                  [0x7600001A, 2], [0x76000004, ACTOR]):
        out += rec(words)
    return out


def released():
    out = header(RESULT | PARTY | STARTED, 0)
    out += rec([0x74000001, 2, 0, ACTOR, 0]) + rec([0x75200001, 2, 2, 30])
    out += ctl(RELEASE)
    out += rec([0x74000001, 2, 0, ACTOR, 0]) + rec([0x75200003, 2]) + rec([0x76000001])
    out += rec([0x76000010]) + rec([0x7500006E]) + ctl(RELEASE) + rec([0x73000004, 0, 0, ACTOR])
    return out


def overlay():
    out = header(0, NO_ROW)
    for words in ([0x75200001, 2, 2, 30], [0x75200003, 2], [0x75200004, 2, 3, 5, 60],
                  [0x75000016, 1, 2, 20], [0x75000015, 2], [0x7600001A, 2], [0x75200002, 2]):
        out += rec(words)
    out += ctl(FAST_FORWARD) + rec([0x75200001, 2, 0, 10]) + rec([0x75200003, 2])
    return out


def short_words():
    out = header(PARTY, 3)
    out += rec([]) + rec([], MODE_CODE) + rec([0x72000005]) + rec([0x73000029, 1])
    out += rec([0x74000001]) + rec([0x75000079]) + rec([0x7600001D])
    # Cut off inside its words.
    return out + bytes([RAW << 5 | 4]) + struct.pack("<I", 0x74000001)


def drawn():
    rng = random.Random(157)
    out = header(RESULT | PARTY | SCRIPTED, 5)
    for _ in range(48):
        kind = rng.choice([FOLDED, MODE_CODE, FAMILY, 4, 5, 6])
        words = [rng.getrandbits(32) for _ in range(rng.randrange(1, 9))]
        out += rec(words, kind)
    return out


def chara_commands():
    out = header(RESULT | PARTY | STARTED, 0)
    for words in (
            [0x78000008, ACTOR, 0, 0, TARGET], [0x78000008, TARGET, 1, 3, ACTOR],
            [0x73000001, ACTOR, 0, 0, 0, 100], [0x73000001, ACTOR, 1], [0x73000001, ACTOR],
            [0x70000004, ACTOR], [0x73000001, ACTOR, 2], [0x70000004, ACTOR],
            [0x73000002, ACTOR, 1, 150], [0x73000004, ACTOR, 1, TARGET, 0, 10, 0, 20],
            [0x73000017, ACTOR, 0, 90, 0], [0x7300001A, ACTOR, 0, 90, 0, 50, 1],
            [0x73000048, TARGET, 5], [0x73000050, ACTOR, 3, 1], [0x73000050, ACTOR, 99, 1],
            [0x73000051, TARGET], [0x73000069, ACTOR], [0x73000079, ACTOR, 4, 5],
            [0x7300004A, ACTOR, 300, 0, 5], [0x7300004A, ACTOR, 300, 1, 60],
            [0x7300004D, ACTOR, 301, 0, 59, 1], [0x7300004D, ACTOR, 301, 1, -2],
            [0x73000001, LAUNCHER, 4, 1, 2, 50], [0x7300004B, LAUNCHER],
            [0x73000029, ACTOR, -1, 0, 0, 0], [0x73000029, ACTOR], [0x73000027, ACTOR, 3],
            [0x7300002C, ACTOR, -1, 30], [0x73000071, ACTOR, 2], [0x73000049, ACTOR, -1, 0],
            [0x73000049, ACTOR, 0, 5], [0x76000002, 1, 0], [0x76000004], [0x76000005, 1],
            [0x76000006, ACTOR], [0x76000006, SLOT0], [0x76000007, TARGET], [0x76000007, 9999],
            [0x76000008], [0x76000014], [0x7300004C, ACTOR], [0x76000008], [0x76000014]):
        out += rec(words)
    return out


def chara_drawn():
    rng = random.Random(2119)
    out = header(PARTY | STARTED, 0)
    for _ in range(40):
        words = [rng.getrandbits(32) for _ in range(rng.randrange(2, 7))]
        # Small arguments, as the scripts give them.
        for i in range(2, len(words)):
            words[i] = rng.randrange(-3, 100)
        out += rec(words, rng.choice([FAMILY, FAMILY_FOLDED, FAMILY_FOLDED]))
    return out


FILES = {
    "empty": b"",
    "header_only": header(RESULT | PARTY | STARTED, 0),
    "translated_commands": translated(),
    "waits": waits(RESULT | PARTY),
    "waits_scripted": waits(PARTY | SCRIPTED | STARTED),
    "queries": queries(RESULT),
    "queries_no_record": queries(0),
    "released_scene": released(),
    "overlay_and_fast_forward": overlay(),
    "short_words": short_words(),
    "drawn_codes": drawn(),
    "chara_commands": chara_commands(),
    "chara_drawn": chara_drawn(),
}

if __name__ == "__main__":
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, data in FILES.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
