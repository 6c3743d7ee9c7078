sum_ = 0
i = 0
while i < 10000000:
    t = i * 3 + 1
    u = t % 7
    v = (u * u + i) % 13
    w = v * 2 - u
    z = (w * 5 + t + 30) % 11
    sum_ = sum_ + w + u + z
    i = i + 1
print(f"{sum_}")
