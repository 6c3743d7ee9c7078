import json

records = [
    {"id": i, "name": f"item{i}", "score": (i * 7) % 101, "alive": i % 2 == 0,
     "pos": {"x": i, "y": i * 2}, "tags": {"color": "red", "shape": "box"}}
    for i in range(200)
]
data = {"version": 3, "title": "save", "round": 0, "records": records}
for _ in range(2000):
    data = json.loads(json.dumps(data))
    data["round"] = data["round"] + 1
score = xs = alive = 0
lst = data["records"]
for r in lst:
    score = score + r["score"]
    xs = xs + r["pos"]["x"] + r["pos"]["y"]
    if r["alive"]:
        alive = alive + 1
print(f"{data['round']} {score} {xs} {alive} {lst[7]['name']} {lst[9]['tags']['shape']}")
