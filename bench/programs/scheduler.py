class Task:
    __slots__ = ("id", "pri", "next", "queue", "count", "sum", "target", "alt")

    def __init__(self, id, next):
        self.id = id
        self.pri = id
        self.next = next
        self.queue = None
        self.count = 0
        self.sum = 0
        self.target = None
        self.alt = None


class Packet:
    __slots__ = ("id", "link", "kind", "datum", "a", "b")

    def __init__(self, id):
        self.id = id
        self.link = None
        self.kind = id % 3
        self.datum = id
        self.a = 0
        self.b = 0


def append(pkt, queue):
    pkt.link = None
    if queue is None:
        return pkt
    last = queue
    while last.link is not None:
        last = last.link
    last.link = pkt
    return queue


def run(task, pkt):
    task.count = task.count + 1
    pkt.datum = (pkt.datum * 3 + task.id + task.count) % 10007
    if pkt.kind == 0:
        pkt.a = pkt.a + 1
    if pkt.kind != 0:
        pkt.b = pkt.b + pkt.kind
    task.sum = (task.sum + pkt.datum) % 1000003
    if pkt.datum % 2 == 0:
        return task.target
    return task.alt


def main():
    ntasks = 10
    tasks = []
    head = None
    for i in range(ntasks):
        head = Task(i, head)
        tasks.append(head)
    for i in range(ntasks):
        t = tasks[i]
        t.target = tasks[(i * 3 + 1) % ntasks]
        t.alt = tasks[(i * 7 + 4) % ntasks]
    packets = []
    for i in range(30):
        p = Packet(i)
        packets.append(p)
        t = tasks[i % ntasks]
        t.queue = append(p, t.queue)

    steps = 0
    idle = 0
    cur = head
    while steps < 3000000:
        pkt = cur.queue
        if pkt is None:
            idle = idle + 1
            cur = cur.next
            if cur is None:
                cur = head
        else:
            cur.queue = pkt.link
            dest = run(cur, pkt)
            dest.queue = append(pkt, dest.queue)
            if dest.pri > cur.pri:
                cur = dest
            steps = steps + 1

    total = 0
    t = head
    while t is not None:
        total = (total * 31 + t.count * 7 + t.sum) % 1000003
        t = t.next
    pa = sum(p.a for p in packets)
    pb = sum(p.b for p in packets)
    print(f"{total} {idle} {pa} {pb}")


main()
