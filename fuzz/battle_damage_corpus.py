#!/usr/bin/env python3
"""Writes the battle_damage fuzz corpus (fuzz/battle_damage_fuzz.cpp gives the format):
python3 battle_damage_corpus.py fuzz/corpus/battle_damage"""
import os
import random
import struct
import sys


def w(v):
    return struct.pack("<h", v)


def chara(monster, level, hp, atk, df, spd, stun, statuses=(), acts=()):
    out = bytes([1 if monster else 0])
    for v in (level, hp, hp, atk, df, spd, stun, stun, 100, 120, 0):
        out += w(v)
    out += bytes([len(statuses)]) + b"".join(bytes([k]) + w(v) for k, v in statuses)
    out += bytes([len(acts)]) + b"".join(w(t) + w(a) + w(b) for t, a, b in acts)
    return out


def entry(kind, attr, lo, hi, lo2=0, hi2=0, side=-1, bias=0, spread=0):
    return w(kind) + bytes([attr & 0xFF]) + w(lo) + w(hi) + w(lo2) + w(hi2) + bytes(
        [side & 0xFF, bias, spread])


def record(kind, action, mode, hits, per, share, attacker, target, area, reaim, count):
    return bytes([kind]) + w(action) + bytes(
        [mode, hits, per, share, attacker, target, area, reaim, count])


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    two = chara(False, 5, 46, 50, 14, 5, 250) + chara(True, 5, 105, 23, 16, 15, 50)
    write(folder, "plain_attack", bytes([1, 1]) + two + entry(0, 0, 100, 100) + entry(-1, 0, 0, 0)
          + record(0, 0, 0, 1, 1, 100, 0, 1, 0, 0, 1))
    write(folder, "four_hits_all_modes", bytes([2, 3]) + two + chara(True, 9, 30, 9, 9, 9, 0)
          + entry(0, 2, 50, 80, 10, 20, 1, 50, 30) + entry(34, 0, 100, 100, 5, 5)
          + record(0, 0, 3, 4, 1, 100, 0, 1, 1, 0, 4))
    write(folder, "field_act", bytes([3, 1]) + two + entry(23, 0, 20, 30, side=0)
          + entry(0, 0, 20, 30, side=1) + record(2, 12, 0, 2, 1, 50, 0, 1, 1, 0, 2))
    write(folder, "statuses_and_acts", bytes([4, 1])
          + chara(False, 3, 10, 10, 0, 1, 0, statuses=((18, 5), (114, 50)),
                  acts=((163, 0, 0), (187, 100, 1), (183, 50, 0)))
          + chara(True, 1, 0, 0, 0, 0, 0, statuses=((110, 1),))
          + entry(16, 0, 10, 10, 30, 30) + entry(241, 0, 10, 10, 5, 5)
          + record(1, 3, 1, 3, 2, 0, 0, 1, 1, 1, 6))
    rng = random.Random(159)
    for i in range(8):
        write(folder, "random_%d" % i, bytes(rng.randrange(256) for _ in range(rng.randrange(8, 200))))
    write(folder, "empty", b"")


if __name__ == "__main__":
    main()
