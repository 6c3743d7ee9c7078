import math

PI = 3.141592653589793
SOLAR_MASS = 4 * PI * PI
DAYS = 365.24


class Body:
    __slots__ = ("x", "y", "z", "vx", "vy", "vz", "mass", "next")

    def __init__(self, x, y, z, vx, vy, vz, mass, next):
        self.x = x
        self.y = y
        self.z = z
        self.vx = vx * DAYS
        self.vy = vy * DAYS
        self.vz = vz * DAYS
        self.mass = mass * SOLAR_MASS
        self.next = next


neptune = Body(15.379697114850917, -25.919314609987964, 0.17925877295037118, 0.0026806777249038932, 0.001628241700382423, -0.00009515922545197159, 0.00005151389020466115, None)
uranus = Body(12.894369562139131, -15.111151401698631, -0.22330757889265573, 0.002964601375647616, 0.0023784717395948095, -0.000029658956854023756, 0.000043662440433515637, neptune)
saturn = Body(8.343366718244579, 4.124798564124305, -0.4035234171143214, -0.002767425107268624, 0.004998528012349172, 0.000023041729757376393, 0.0002858859806661308, uranus)
jupiter = Body(4.841431442464721, -1.1603200440274284, -0.10362204447112311, 0.001660076642744037, 0.007699011184197404, -0.0000690460016972063, 0.0009547919384243266, saturn)
sun = Body(0, 0, 0, 0, 0, 0, 1, jupiter)


def offset_momentum():
    px = py = pz = 0
    b = sun
    while b is not None:
        px = px + b.vx * b.mass
        py = py + b.vy * b.mass
        pz = pz + b.vz * b.mass
        b = b.next
    sun.vx = -px / SOLAR_MASS
    sun.vy = -py / SOLAR_MASS
    sun.vz = -pz / SOLAR_MASS


def energy():
    e = 0
    b = sun
    while b is not None:
        e = e + 0.5 * b.mass * (b.vx * b.vx + b.vy * b.vy + b.vz * b.vz)
        b2 = b.next
        while b2 is not None:
            dx = b.x - b2.x
            dy = b.y - b2.y
            dz = b.z - b2.z
            e = e - b.mass * b2.mass / math.sqrt(dx * dx + dy * dy + dz * dz)
            b2 = b2.next
        b = b.next
    return e


def advance(dt):
    sqrt = math.sqrt
    b = sun
    while b is not None:
        b2 = b.next
        while b2 is not None:
            dx = b.x - b2.x
            dy = b.y - b2.y
            dz = b.z - b2.z
            d2 = dx * dx + dy * dy + dz * dz
            mag = dt / (d2 * sqrt(d2))
            bm = b.mass * mag
            b2m = b2.mass * mag
            b.vx = b.vx - dx * b2m
            b.vy = b.vy - dy * b2m
            b.vz = b.vz - dz * b2m
            b2.vx = b2.vx + dx * bm
            b2.vy = b2.vy + dy * bm
            b2.vz = b2.vz + dz * bm
            b2 = b2.next
        b = b.next
    b = sun
    while b is not None:
        b.x = b.x + dt * b.vx
        b.y = b.y + dt * b.vy
        b.z = b.z + dt * b.vz
        b = b.next


offset_momentum()
print(f"{energy():.9f}")
for _ in range(300000):
    advance(0.01)
print(f"{energy():.9f}")
