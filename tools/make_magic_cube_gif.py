#!/usr/bin/env python3
"""Draws Gif/001-magic_cube.gif, the spinning cube of the settings dialog.

Qt can play a GIF but not write one, so the animation is made once with ImageMagick's
`convert` (Debian package imagemagick) and committed; the build only embeds it.
Run from anywhere: python3 tools/make_magic_cube_gif.py
"""

import math
import os
import shutil
import subprocess
import sys
import tempfile

SIZE = 128
FRAMES = 36          # 10 degrees a frame: one full turn, so the loop is seamless
DELAY = 8            # hundredths of a second per frame
SCALE = 31.0         # pixels per half cube edge
TILT = math.radians(28)
GAP = 0.08           # black border between stickers, in half edges

# Face normal, two in-face axes, sticker colour.
FACES = [
    ((0, 1, 0), (1, 0, 0), (0, 0, 1), (0xf5, 0xf5, 0xf5)),    # up: white
    ((0, -1, 0), (1, 0, 0), (0, 0, 1), (0xfd, 0xd8, 0x35)),   # down: yellow
    ((0, 0, 1), (1, 0, 0), (0, 1, 0), (0x43, 0xa0, 0x47)),    # front: green
    ((0, 0, -1), (1, 0, 0), (0, 1, 0), (0x1e, 0x88, 0xe5)),   # back: blue
    ((1, 0, 0), (0, 0, 1), (0, 1, 0), (0xe5, 0x39, 0x35)),    # right: red
    ((-1, 0, 0), (0, 0, 1), (0, 1, 0), (0xfb, 0x8c, 0x00)),   # left: orange
]
LIGHT = (-0.35, 0.75, 0.55)


def rotate(point, spin):
    x, y, z = point
    x, z = x * math.cos(spin) + z * math.sin(spin), -x * math.sin(spin) + z * math.cos(spin)
    y, z = y * math.cos(TILT) - z * math.sin(TILT), y * math.sin(TILT) + z * math.cos(TILT)
    return x, y, z


def project(point):
    x, y, _ = point
    return SIZE / 2 + x * SCALE, SIZE / 2 - y * SCALE


def shade(color, normal):
    length = math.sqrt(sum(c * c for c in LIGHT))
    light = max(0.0, sum(n * l for n, l in zip(normal, LIGHT)) / length)
    factor = 0.62 + 0.38 * light
    return '#%02x%02x%02x' % tuple(min(255, int(c * factor)) for c in color)


def corner(centre, u, v, a, b):
    return tuple(c + a * du + b * dv for c, du, dv in zip(centre, u, v))


def polygon(points):
    return 'polygon ' + ' '.join('%.2f,%.2f' % project(p) for p in points)


def face_commands(normal, u, v, color, spin):
    turned = rotate(normal, spin)
    if turned[2] <= 0.01:
        return []  # faces away from the viewer
    quad = [(-1, -1), (1, -1), (1, 1), (-1, 1)]
    body = [rotate(corner(normal, u, v, a, b), spin) for a, b in quad]
    commands = ['-fill', '#141414', '-draw', polygon(body)]
    fill = shade(color, turned)
    for i in range(3):
        for j in range(3):
            low_a, low_b = -1 + i * 2 / 3 + GAP, -1 + j * 2 / 3 + GAP
            high_a, high_b = low_a + 2 / 3 - 2 * GAP, low_b + 2 / 3 - 2 * GAP
            sticker = [(low_a, low_b), (high_a, low_b), (high_a, high_b), (low_a, high_b)]
            points = [rotate(corner(normal, u, v, a, b), spin) for a, b in sticker]
            commands += ['-fill', fill, '-draw', polygon(points)]
    return commands


def frame(path, spin):
    commands = ['convert', '-size', '%dx%d' % (SIZE, SIZE), 'xc:black', '-stroke', 'none']
    for normal, u, v, color in FACES:
        commands += face_commands(normal, u, v, color, spin)
    subprocess.run(commands + [path], check=True)


def main():
    if shutil.which('convert') is None:
        sys.exit('convert not found: apt-get install imagemagick')
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    output = os.path.join(root, 'Gif', '001-magic_cube.gif')
    os.makedirs(os.path.dirname(output), exist_ok=True)
    with tempfile.TemporaryDirectory() as folder:
        frames = []
        for index in range(FRAMES):
            path = os.path.join(folder, 'frame%02d.png' % index)
            frame(path, math.radians(index * 360 / FRAMES))
            frames.append(path)
        subprocess.run(['convert', '-delay', str(DELAY), '-loop', '0'] + frames
                       + ['-layers', 'Optimize', output], check=True)
    print(output)


if __name__ == '__main__':
    main()
