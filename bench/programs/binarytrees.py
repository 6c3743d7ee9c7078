class Tree:
    __slots__ = ("left", "right")

    def __init__(self, left, right):
        self.left = left
        self.right = right


def bottom_up(depth):
    if depth == 0:
        return Tree(None, None)
    return Tree(bottom_up(depth - 1), bottom_up(depth - 1))


def check(tree):
    if tree.left is None:
        return 1
    return 1 + check(tree.left) + check(tree.right)


max_depth = 12
stretch = max_depth + 1
print(f"stretch tree of depth {stretch} check: {check(bottom_up(stretch))}")
long_lived = bottom_up(max_depth)
depth = 4
while depth <= max_depth:
    iterations = 1 << (max_depth - depth + 4)
    total = 0
    i = 0
    while i < iterations:
        total = total + check(bottom_up(depth))
        i = i + 1
    print(f"{iterations} trees of depth {depth} check: {total}")
    depth = depth + 2
print(f"long lived tree of depth {max_depth} check: {check(long_lived)}")
