"""The Mountain valley's ground: a ridge with the player's post, a flat valley floor and mountains
on three sides."""
import random

from .builders import *  # noqa: F401,F403

TERRAIN_ORIGIN = (-200.0, 0.0, -100.0)
TERRAIN_SIZE = (400.0, 80.0, 400.0)
TERRAIN_RESOLUTION = 65
POST_HEIGHT = 20.0          # ground height at the post on the ridge
POST_TOP = POST_HEIGHT + 0.2
VALLEY_START_Z = 30.0       # the slope below the post ends here; the floor is flat at 0
VALLEY_END_Z = 170.0
VALLEY_HALF_WIDTH = 100.0


# ---- terrain ------------------------------------------------------------------------------------

def ground_height(x, z, rng_noise):
    """Valley floor 0, a concave slope from the post down to the floor, mountains around."""
    if z < 0:
        base = POST_HEIGHT + 30.0 * min(-z, 100.0) / 100.0
    elif z < VALLEY_START_Z:
        base = POST_HEIGHT * (1.0 - z / VALLEY_START_Z) ** 2
    elif z <= VALLEY_END_Z:
        base = 0.0
    else:
        base = 45.0 * min(1.0, (z - VALLEY_END_Z) / 130.0) ** 1.5
    side = 0.0
    if abs(x) > VALLEY_HALF_WIDTH:
        side = 55.0 * min(1.0, (abs(x) - VALLEY_HALF_WIDTH) / 100.0) ** 1.5
    h = max(base, side)
    # Rough only the mountains: the floor where enemies walk and the slope under the shots stay clean.
    if h > 5.0 and (z < -10.0 or z > VALLEY_END_Z or abs(x) > VALLEY_HALF_WIDTH):
        h += rng_noise
    return h


def terrain_heights():
    rng = random.Random(7)
    n = TERRAIN_RESOLUTION
    heights = []
    for iz in range(n):
        for ix in range(n):
            x = TERRAIN_ORIGIN[0] + TERRAIN_SIZE[0] * ix / (n - 1)
            z = TERRAIN_ORIGIN[2] + TERRAIN_SIZE[2] * iz / (n - 1)
            h = ground_height(x, z, rng.uniform(-3.0, 3.0))
            heights.append(round(max(0.0, min(1.0, h / TERRAIN_SIZE[1])), 4))
    return heights
