import math


class physics:
    """The natives the Krin program calls, as a Python game would have them."""

    @staticmethod
    def applyGravity(vy, g, dt, max_vel):
        v = g * dt + vy
        return max_vel if max_vel < v else v

    @staticmethod
    def checkAABB(x1, y1, w1, h1, x2, y2, w2, h2):
        return not (x2 > x1 + w1 or x1 > x2 + w2 or y2 > y1 + h1 or y1 > y2 + h2)


def distance(x1, y1, x2, y2):
    dx = x2 - x1
    dy = y2 - y1
    return math.sqrt(dx * dx + dy * dy)


def clamp(v, lo, hi):
    if v < lo:
        return lo
    if hi < v:
        return hi
    return v


class Entity:
    __slots__ = ("x", "y", "vx", "vy", "hp", "hits")

    def __init__(self, x, y, vx):
        self.x = x
        self.y = y
        self.vx = vx
        self.vy = 0
        self.hp = 100
        self.hits = 0


def main():
    entities = [Entity((i * 37) % 800, (i * 91) % 500, (i % 7) - 3) for i in range(2000)]
    dt = 1 / 60
    hits = 0
    frame = 0
    sin, cos = math.sin, math.cos
    while frame < 1200:
        px = 400 + cos(frame * 0.05) * 200
        py = 300 + sin(frame * 0.05) * 150
        n = len(entities)
        i = 0
        while i < n:
            e = entities[i]
            e.vy = physics.applyGravity(e.vy, 300, dt, 400)
            dx = px - e.x
            dy = py - e.y
            d = distance(e.x, e.y, px, py)
            if d > 1:
                e.vx = e.vx + dx / d * 20 * dt
                e.vy = e.vy + dy / d * 20 * dt
            e.x = clamp(e.x + e.vx * dt, 0, 790)
            e.y = e.y + e.vy * dt
            if e.y > 590:
                e.y = 590
                e.vy = -e.vy * 0.8
            if physics.checkAABB(e.x, e.y, 10, 10, px - 20, py - 20, 40, 40):
                e.hits = e.hits + 1
                e.hp = e.hp - 1
                hits = hits + 1
            i = i + 1
        frame = frame + 1
    sx = sum(e.x for e in entities)
    sy = sum(e.y for e in entities)
    hp = sum(e.hp for e in entities)
    print(f"{hits} {hp} {sx:.3f} {sy:.3f}")


main()
